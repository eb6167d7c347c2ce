#include "virtualdisplay.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>

VirtualDisplay::VirtualDisplay() : m_server(QStringLiteral("-screen 0 1024x768x24 -dpi 96"))
{
    QString error;
    if (m_server.start(&error))
        m_name = m_server.display();
    else
        qWarning("%s", qPrintable(error));
}

QString VirtualDisplay::run(const QString &program, const QStringList &arguments, const QByteArray &input) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList VirtualDisplay::windows(const QString &resClass) const
{
    // A window carries its class from its creation, some time before it is mapped; a click
    // on it meanwhile falls through to the root window and is lost. Once viewable, the server
    // queues its input for the program, however long the program takes to read it.
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), resClass})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString VirtualDisplay::waitForNewWindow(const QString &resClass, const QStringList &known, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (const QString &window : windows(resClass)) {
            if (!known.contains(window))
                return window;
        }
        if (deadline.hasExpired())
            return {};
        QThread::msleep(100);
    }
}

bool VirtualDisplay::waitUntilGone(const QString &resClass, const QString &window, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (windows(resClass).contains(window)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

void VirtualDisplay::click(const QString &window, QPoint point, int clicks) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                    QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"),
                                    QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
                                    QStringLiteral("80"), QStringLiteral("1")});
}

void VirtualDisplay::key(const QString &window, const QString &keys) const
{
    // Typed as a user types (XTEST), into the window given the focus first: events sent to
    // a window directly are not always taken.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                                    QStringLiteral("key"), keys});
}

QString VirtualDisplay::selectParagraph(const QString &window, QPoint point, int timeoutMs) const
{
    // The clicks reach the program some time after xdotool returns: until it takes the
    // selection over, a read would give the last box's text, or none. So the test owns the
    // selection first, with a text no box shows, and waits for the program to take it.
    const QString marker = QStringLiteral("selection not taken yet %1").arg(QRandomGenerator::global()->generate());
    run(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("primary")},
        marker.toUtf8());
    click(window, point, 3);
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QString text =
            run(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")});
        if (text != marker)
            return text;
        if (deadline.hasExpired())
            return {};
        QThread::msleep(50);
    }
}

QString VirtualDisplay::windowTree() const
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
}
