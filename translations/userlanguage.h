#pragma once

#include <QTranslator>

namespace translations {

// The tool's own messages, and Qt's words in its boxes and its command-line parser, in the
// user's language as the locale names it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), for as long
// as the object lives; under the C locale or a language without a translation nothing
// changes. Needs the application object.
class UserLanguage {
public:
    UserLanguage();

private:
    QTranslator m_tool;
    QTranslator m_qt;
};

} // namespace translations
