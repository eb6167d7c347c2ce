# cmake -DLUPDATE=... -DSOURCES=LIST-FILE -DTS=FILE -DWORK=DIR -P translationscomplete.cmake
# Fails unless TS holds a finished translation of every message of the sources and nothing
# else: lupdate, run on a copy as the update target runs it, must find nothing to change.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${TS} NAME)
set(copy ${WORK}/${name})
file(COPY_FILE ${TS} ${copy})
execute_process(COMMAND ${LUPDATE} -silent -locations none @${SOURCES} -ts ${copy} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${status})")
endif()

file(READ ${copy} updated)
# A message's ";" would split CMake's list of messages.
string(REPLACE ";" "<semicolon>" marked "${updated}")
set(faults "")
# One message per match: its source, and the translation's type where it has one.
string(REGEX MATCHALL "<source>([^<]|<semicolon>)*</source>[ \n]*<translation[^>]*>([^<]|<semicolon>)*</translation>"
       messages "${marked}")
foreach(message IN LISTS messages)
    string(REGEX REPLACE "^<source>(([^<]|<semicolon>)*)</source>.*" "\\1" source "${message}")
    string(REPLACE "<semicolon>" ";" source "${source}")
    if(message MATCHES "type=\"(unfinished|vanished|obsolete)\"")
        string(APPEND faults "  ${CMAKE_MATCH_1}: ${source}\n")
    elseif(message MATCHES "<translation>[ \n]*</translation>$")
        string(APPEND faults "  empty: ${source}\n")
    endif()
endforeach()
if(faults)
    message(FATAL_ERROR "${TS} is not complete; translate these (cmake --build <build> --target update_translations first):\n${faults}")
endif()
file(READ ${TS} committed)
if(NOT committed STREQUAL updated)
    message(FATAL_ERROR "${TS} is not as lupdate writes it: cmake --build <build> --target update_translations")
endif()
list(LENGTH messages count)
message(STATUS "${count} messages, all translated")
