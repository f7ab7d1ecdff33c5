#include "uFleetFlash.h"

#include "FlashLoader.h"
#include "LoaderLines.h"
#include "uFlashLoaderCommand.h"

#include <QMutex>
#include <QRegularExpression>
#include <QThread>

namespace {

const QString PassedResult = QStringLiteral("ok");

// The loader's end line in a word, as the report and the record give a result.
QString ResultOf(int AiExitCode, const QString& AsLastLine)
{
    using namespace LoaderLines;
    if (AiExitCode == 0)
        return PassedResult;
    const std::pair<const char*, const char*> words[] = {
        {PortUnusable, "no link"},     {NoResponse, "no answer"},         {ResetDevice, "no answer"},
        {UnknownDevice, "wrong chip"}, {ReadProtected, "read protected"}, {WriteProtected, "write failed"},
        {NotStarted, "not started"},   {BadParameter, "bad parameter"},   {FileMissing, "bad file"},
        {FileUnusable, "bad file"}};
    for (const auto& [text, word] : words) {
        if (AsLastLine.contains(QLatin1String(text)))
            return QLatin1String(word);
    }
    return QStringLiteral("failed");
}

// The step a loader line shows on the status line; empty for none.
QString StepOf(const QString& AsLine)
{
    static const QRegularExpression percent(QStringLiteral("\\((\\d+)(?:\\.\\d+)?%\\)"));
    const QRegularExpressionMatch match = percent.match(AsLine);
    if (match.hasMatch())
        return QStringLiteral("writing %1%").arg(match.captured(1));
    if (AsLine.startsWith(QLatin1String("Connecting")))
        return QStringLiteral("connecting");
    if (AsLine.startsWith(QLatin1String("Erasing")))
        return QStringLiteral("erasing");
    if (AsLine.contains(QLatin1String("sending it again")) || AsLine.contains(QLatin1String("back in step")))
        return QStringLiteral("retrying: ") + AsLine;
    return QString();
}

class TFlashUnit : public TFleetUnit
{
public:
    TFlashUnit(int AiUnit, const QString& AsPort, const TFlashPlan& APlan)
        : FiUnit(AiUnit)
        , FsPort(AsPort)
        , FPlan(APlan)
    {}
    ~TFlashUnit() override
    {
        if (FThread)
            FThread->wait();
    }

    void Start(TFinished AFinished) override
    {
        QStringList arguments = FlashLoaderArguments(
            FsPort, FPlan.sModel.isEmpty() ? FPlan.sDevice : FPlan.sModel, FPlan.sFileName, FPlan.sRunFrom);
        arguments[arguments.indexOf(QStringLiteral("--br")) + 1] = QString::number(FPlan.iBaud);
        if (!FPlan.bVerify)
            arguments.removeAll(QStringLiteral("--v"));
        FThread.reset(QThread::create([this, arguments] {
            const int code = RunFlashLoader(arguments, [this](const QString& AsLine) { Heard(AsLine); });
            QMutexLocker lock(&FLock);
            FiExitCode = code;
        }));
        QObject::connect(FThread.get(), &QThread::finished, &FHome, [this, AFinished] {
            QMutexLocker lock(&FLock);
            const QString result = ResultOf(FiExitCode, FsLastLine);
            const TFleetOutcome outcome =
                FlashOutcome(FiUnit, FsPort, FPlan, result, result == PassedResult ? QString() : FsLastLine);
            lock.unlock();
            AFinished(outcome);
        });
        FThread->start();
    }

    void Stop(int) override {}

private:
    // On the loader's thread.
    void Heard(const QString& AsLine)
    {
        {
            QMutexLocker lock(&FLock);
            FsLastLine = AsLine;
        }
        const QString step = FPlan.bAllLines ? AsLine : StepOf(AsLine);
        if (step.isEmpty() || !FPlan.OnStep)
            return;
        QMetaObject::invokeMethod(
            &FHome, [this, step] { FPlan.OnStep(FiUnit, FsPort, step); }, Qt::QueuedConnection);
    }

    const int FiUnit;
    const QString FsPort;
    const TFlashPlan FPlan;
    QObject FHome; // the thread that runs the fleet: the loader's lines are handed to it
    std::unique_ptr<QThread> FThread;
    QMutex FLock;
    int FiExitCode = -1;
    QString FsLastLine;
};

} // namespace

std::unique_ptr<TFleetUnit> MakeFlashUnit(int AiUnit, const QString& AsPort, const TFlashPlan& APlan)
{
    return std::make_unique<TFlashUnit>(AiUnit, AsPort, APlan);
}

QStringList FlashCsvHeader()
{
    return {"unit", "link", "model", "device", "result", "error", "sha256"};
}

TFleetOutcome FlashOutcome(int AiUnit, const QString& AsPort, const TFlashPlan& APlan,
                           const QString& AsResult, const QString& AsError)
{
    TFleetOutcome outcome;
    outcome.iUnit = AiUnit;
    outcome.sKey = AsPort;
    outcome.sLink = AsPort;
    outcome.bPassed = AsResult == PassedResult;
    outcome.sResult = AsResult;
    outcome.sError = AsError;
    outcome.CsvRow = QStringList{
        QString::number(AiUnit), AsPort, APlan.sModel, APlan.sDevice, AsResult, AsError, APlan.sImageSha256};
    outcome.Json = QJsonObject{
        {"unit", AiUnit},     {"link", AsPort},   {"model", APlan.sModel},       {"device", APlan.sDevice},
        {"result", AsResult}, {"error", AsError}, {"sha256", APlan.sImageSha256}};
    outcome.Record = TProvisionRecord::Upgrade(QStringLiteral("tarvo"), QString(), AsPort, APlan.sFileName,
                                               APlan.sImageSha256);
    outcome.Record.sResult = AsResult;
    outcome.Record.sError = AsError;
    // A serial flash learns no MAC or version; the model says what was flashed.
    outcome.Record.Words.append(
        {QStringLiteral("MODEL"), QString(), APlan.sModel.isEmpty() ? APlan.sDevice : APlan.sModel,
         APlan.sDevice,
         AsResult == PassedResult ? QStringLiteral("flashed") : QStringLiteral("not flashed")});
    return outcome;
}
