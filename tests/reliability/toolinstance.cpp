#include "toolinstance.h"

ToolInstance::ToolInstance(const QProcessEnvironment &environment, const QStringList &arguments)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(TESTTOOL_CLICKONCE), arguments);
}

bool ToolInstance::waitUntilReady()
{
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(60000))
            return false;
    }
    return m_process.readLine() == "ready\n";
}

void ToolInstance::click()
{
    m_process.write("go\n");
}

std::optional<QString> ToolInstance::box()
{
    if (!m_process.waitForFinished(120000) || m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(m_process.readAllStandardOutput());
}
