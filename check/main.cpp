#include "boundedchannel.h"
#include "channelchecks.h"
#include "channelsettings.h"
#include "checkanswer.h"
#include "checkoptions.h"
#include "checkstatements.h"
#include "referenceserver.h"
#include "tadoquery.h"
#include "tdcomconnection.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void print(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

// A channel of the window's, with the window's settings; a refusal of them is thrown.
std::shared_ptr<TADOQuery> directQuery()
{
    auto query = std::make_shared<TADOQuery>();
    applyDirectSettings(*query);
    query->settingsRefusal.throwIfRefused();
    return query;
}

std::shared_ptr<TDCOMConnection> appServerConnection()
{
    auto connection = std::make_shared<TDCOMConnection>(QStringLiteral("DCOMConnection1"));
    connection->ServerGUID = QLatin1String(referenceserver::classId);
    connection->ServerName = QLatin1String(referenceserver::progId);
    applyAppServerSettings(*connection);
    connection->settingsRefusal.throwIfRefused();
    return connection;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const CheckOptions options = readCheckOptions(QCoreApplication::arguments());
    const CheckTarget target{options.number.isEmpty() ? newPartNumber() : options.number, options.name,
                             options.statement, options.keep};

    std::shared_ptr<TADOQuery> query;
    std::shared_ptr<TDCOMConnection> connection;
    try {
        if (options.direct)
            query = directQuery();
        if (options.appServer)
            connection = appServerConnection();
    } catch (const odbc::Error &refusal) {
        print(notRunAnswer(refusal.message(), options.json));
        return 3;
    }

    CheckAnswer answer{target.number, target.name, {}};
    if (options.direct)
        answer.steps += runBounded(QStringLiteral("direct"), options.timeout, directChannelSteps(query, target),
                                   directLateAnswer);
    if (options.appServer)
        answer.steps += runBounded(QStringLiteral("appserver"), options.timeout,
                                   appServerChannelSteps(connection, target), appServerLateAnswer);
    print(options.json ? jsonAnswer(answer) : textAnswer(answer));
    const int status = exitStatus(answer);
    // A channel given up may still be inside a driver or a bus call that does not return:
    // the process ends without it.
    if (abandonedChannels() > 0)
        std::_Exit(status);
    return status;
}
