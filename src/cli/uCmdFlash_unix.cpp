// tarvo flash: the serial firmware upgrade of the upgrade window, for one port or many at once.
#include "FirmwareImage.h"
#include "LoaderTargets.h"
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uCliRecording.h"
#include "uFlashLoaderCommand.h"
#include "uFleetCommand.h"
#include "uFleetFlash.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>

namespace {

// The baud rates both the STM8 and the STM32 boot loaders take, 115200 the window's.
constexpr int DefaultBaud = 115200;

// --port comes first, then the lists of each --ports in turn, so --port A with --ports B,C numbers
// them 0, 1 and 2. That position is the unit number used in RunFlash.
QStringList Ports(const TCliArgs& AArgs)
{
    QStringList ports;
    if (AArgs.IsSet(QStringLiteral("port")))
        ports << AArgs.Value(QStringLiteral("port"));
    for (const QString& list : AArgs.Values(QStringLiteral("ports")))
        ports << list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Covers --port and all --ports lists together, so a port given once in each is refused too.
    QSet<QString> seen;
    for (const QString& port : ports) {
        if (seen.contains(port))
            throw ECliError(ecUsage, QStringLiteral("port %1 is named twice").arg(port));
        seen.insert(port);
    }
    // Reached when neither option is given, and also when the list holds nothing but commas, since
    // empty parts are dropped.
    if (ports.isEmpty())
        throw ECliError(ecUsage, QStringLiteral("--ports names no port"));
    return ports;
}

// The plan, with the image read and checked against the device's flash before any port is touched.
TFlashPlan Plan(const TCliArgs& AArgs)
{
    TFlashPlan plan;
    plan.sModel = AArgs.Value(QStringLiteral("model"));
    // A model is translated to its loader device name, while --device is taken as it stands.
    // Either way FindLoaderTarget decides whether the name is known, and its explanation becomes
    // the error.
    plan.sDevice =
        plan.sModel.isEmpty() ? AArgs.Value(QStringLiteral("device")) : LoaderDeviceName(plan.sModel);
    QString why;
    const TrLoaderTarget* target = FindLoaderTarget(plan.sDevice, &why);
    if (!target)
        throw ECliError(ecUsage, why);
    if (!AArgs.IsSet(QStringLiteral("file")))
        throw ECliError(ecUsage, QStringLiteral("--file is needed"));
    plan.sFileName = AArgs.Value(QStringLiteral("file"));
    TeFirmwareProblem problem = fpUnusable;
    // The loaded image is dropped: the call serves to refuse an unusable file early, and the plan
    // carries only the file name.
    if (!LoadFirmwareImage(plan.sFileName, std::nullopt, *target, &problem, &why))
        throw ECliError(ecUsage, QStringLiteral("--file: ") +
                                     (problem == fpMissing ? QStringLiteral("no such file: ") + why : why));
    QFile file(plan.sFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECliError(ecUsage, QStringLiteral("--file: %1: %2").arg(plan.sFileName, file.errorString()));
    // Hashes the bytes of the file as stored, not the decoded image, so the same firmware as .hex
    // and as .bin gives two different values.
    plan.sImageSha256 =
        QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    // The default is the flash start in hexadecimal, padded to four digits, or to eight when it is
    // above 0xFFFF: 0x8000 becomes "8000" and 0x8000000 becomes "08000000".
    plan.sRunFrom = AArgs.IsSet(QStringLiteral("run-from"))
                        ? AArgs.Value(QStringLiteral("run-from"))
                        : QStringLiteral("%1").arg(target->flashStart, target->flashStart > 0xFFFF ? 8 : 4,
                                                   16, QLatin1Char('0'));
    // The plan keeps the address without a prefix, so "0x8000" and "0X8000" both end up as "8000".
    // The default has none and passes unchanged.
    if (plan.sRunFrom.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        plan.sRunFrom = plan.sRunFrom.mid(2);
    plan.bVerify = AArgs.IsSet(QStringLiteral("verify"));
    plan.iBaud = AArgs.Number(QStringLiteral("baud"), 1200, 2000000, DefaultBaud);
    plan.bAllLines = AArgs.Verbose();
    return plan;
}

} // namespace

int RunFlash(const QStringList& AArgs)
{
    TCliArgs args(QStringLiteral("flash"),
                  QStringLiteral(
                      "Flashes firmware into modules held in their boot loader on serial ports, as the "
                      "upgrade window does: Selka and Mirra through the STM8 boot loader, Tovi through "
                      "the STM32 one (stm32flash). With --ports, every port at once, each on a thread "
                      "of its own (--jobs fewer); a report line and a provisioning record for each module."));
    args.Add({"port", "Serial port of the module (a device path such as /dev/ttyUSB0).", "P"});
    args.Add({"ports", "Serial ports of several modules, separated by commas; may be given more than once.",
              "P1,P2,..."});
    args.Add({"model", "Product model: Selka, Mirra or Tovi.", "M"});
    args.Add({"device", "The flash loader's device name instead of a model, such as STM8L_32K.", "D"});
    args.Add(
        {"file", "Firmware image: Intel hex (.hex), or binary (.bin) placed at the flash start.", "FILE"});
    args.Add({"run-from", "Start the new firmware from this hexadecimal address (default: the flash start).",
              "HEX"});
    args.Add(
        {"verify",
         "Read the image back after writing (STM32; the STM8 boot loader's blocks are always read back)."});
    args.Add({"baud", QStringLiteral("Baud rate of the line (default %1).").arg(DefaultBaud), "N"});
    // The number of ports is not known before parsing, so the help text says "every port" here and
    // the real default is handed to the TFleetCommand constructor below.
    TFleetCommand::AddOptions(args, 1, QStringLiteral("every port"));
    TCliRecording::AddOptions(args);
    args.AddVerbose();
    if (!args.Parse(AArgs))
        return ecOk;
    args.RequireOneOf({QStringLiteral("model"), QStringLiteral("device")});
    const QStringList ports = Ports(args);
    // Comes before the fleet command is made, so a wrong device, file or baud rate ends the
    // command first. OnStep is added afterwards because it calls into fleet.
    TFlashPlan plan = Plan(args);
    TFleetCommand fleet(args, FlashCsvHeader(), int(ports.size()));
    plan.OnStep = [&fleet](int AiUnit, const QString& AsLink, const QString& AsStep) {
        fleet.Step(AiUnit, AsLink, AsStep);
    };
    QList<int> toRun;
    int skipped = 0;
    // The port name is the key looked up in an earlier report. toRun keeps original positions, so
    // with four ports and the second done it holds 0, 2 and 3, and ports[AiUnit] still finds the
    // right one.
    for (int i = 0; i < ports.size(); ++i) {
        if (fleet.DoneBefore(ports[i]))
            ++skipped;
        else
            toRun << i;
    }
    // The empty list stands for units that failed before starting; there are none here, as no
    // search takes place.
    return fleet.Run(
        toRun, fleet.Jobs(), [&](int AiUnit) { return MakeFlashUnit(AiUnit, ports[AiUnit], plan); }, {},
        skipped);
}
