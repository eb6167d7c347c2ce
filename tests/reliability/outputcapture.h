#pragma once

#include <QString>
#include <QTemporaryFile>

// While it lives, everything this process writes to its standard output and standard
// error (its own prints, Qt's messages, the drivers') goes to a file instead.
class OutputCapture
{
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    // Gives stdout and stderr back and returns what was written meanwhile.
    QString finish();

private:
    QTemporaryFile m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
};
