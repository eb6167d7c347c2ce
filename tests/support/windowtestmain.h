#pragma once

#include "startup.h"

#include <QApplication>
#include <QTest>

// A Qt Test main for window tests: the application is set up as the program sets it up.
#define TESTTOOL_WINDOW_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        setUpApplication();                                                                                            \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
