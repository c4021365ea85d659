// The console's command table, in help order, and the commands that are a
// call or two.
#include "console/CmdLineParse.h"
#include "console/ConsoleLog.h"

#include "core/Model.h"
#include "io/FileRequestOutcome.h"
#include "io/MeshLoaderBase.h"
#include "jobs/TimingLog.h"
#include "picture/PreviewPaiter.h"
#include "scene/CurrentModelPara.h"
#include "scene/WindowOpHub.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/Slicer.h"
#include "support/SupportPara.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"

#include <QFileInfo>

namespace {

// A name relative to the program's folder, made absolute: the model keeps
// it as its path, and the recent-file list and a saved project must find
// the file again from wherever the program is started next. A "file:" URL
// is left to the loader.
QString absoluteFileName(const QString& name)
{
    // An empty name, a name that already starts with "file:" and an absolute path all go back
    // untouched; only a plain relative path is rewritten below.
    if (name.isEmpty() || name.startsWith(QLatin1String("file:")) || !QFileInfo(name).isRelative())
        return name;
    // The path is resolved against the process's current working directory at the moment the
    // command runs: with /work as that directory, parts/a.stl becomes /work/parts/a.stl. The file
    // need not exist for this; a missing one is found out by the load itself.
    return QFileInfo(name).absoluteFilePath();
}

} // namespace

// Runs once, from the constructor, so the table is complete before getInstance hands the console
// out. Each addCommand call fills both the handler table and the parser. The handler table is a
// hash that keeps no order and replaces an earlier entry of the same name, so a command name must
// be used once only. The handlers may capture this because they are stored in the console itself.
void CmdLineParse::registerCommands_()
{
    addCommand(QStringLiteral("@help"), [this](const QString& value) { parser.printHelp(value); },
               QStringLiteral("subModel"), QStringLiteral("帮助"), QStringLiteral("all"));
    // The empty handler makes the name a known option that does nothing when its turn comes in
    // runTokens_.
    addCommand(QStringLiteral("cmdlineModeOnly"), [](const QString&) {}, QString(),
               QStringLiteral("只有命令行，没有UI界面"));
    addCommand(QStringLiteral("none"), [](const QString&) {}, QString(), QStringLiteral("空命令"));
    registerSettingsCommands_();
    registerSceneCommands_();
    registerSupportCommands_();
    registerOperationCommands_();
}

// The singletons are looked up inside the handlers, when a command runs, and not while the table
// is built. Registering the commands therefore needs none of the settings objects to be ready.
void CmdLineParse::registerSettingsCommands_()
{
    addCommand(QStringLiteral("@setLogFile"), [this](const QString& value) { setLogFile_(value); },
               QStringLiteral("logFile"), QStringLiteral("设置日志文件路径"));
    // Once the port listens, neither _run nor exec ends the program after the command line, so a
    // line with this command leaves the console serving clients.
    addCommand(QStringLiteral("@setSocketPort"), [this](const QString& value) { openSocket_(value); },
               QStringLiteral("tcpPort"), QStringLiteral("设置tcp命令监听端口"));
    addCommand(QStringLiteral("@setConfigDir"), [this](const QString& value) { setConfigDir_(value); },
               QStringLiteral("configDir"), QStringLiteral("设置配置文件夹的路径"));
    // The script's lines run in place, before the commands that follow on the calling line,
    // because runScriptFile uses runTokens_ directly. Through exec they would only be queued,
    // since busy is set while this handler runs. A wait that times out inside the script also ends
    // the calling line, as both share lineAborted.
    addCommand(QStringLiteral("@runScriptFile"), [this](const QString& value) { runScriptFile(value); },
               QStringLiteral("file"), QStringLiteral("运行脚本文件"));
    addCommand(QStringLiteral("@setMachineCfg"), [this](const QString& value) { setMachineCfg_(value); },
               QStringLiteral("key=value/?"), QStringLiteral("配置机器参数"), QStringLiteral("?"));
    addCommand(QStringLiteral("@setSupportWeight"), [this](const QString& value) {
        static const QStringList weights{QStringLiteral("light"), QStringLiteral("middle"), QStringLiteral("heavy")};
        // The match is exact and case-sensitive, so "Light" is refused. A refused value leaves the
        // current weight as it is, and the line goes on with its next command, because lineAborted
        // is not set.
        if (!weights.contains(value)) {
            qCWarning(consoleLog) << "   Error:" << "support weight:middle,light,heavy";
            return;
        }
        SupportPara::getInstance()->set_supportWeight(value);
    }, QStringLiteral("light/middle/heavy"), QStringLiteral("配置当前支持参数的weight?"));
    addCommand(QStringLiteral("@setSupportCfg"), [this](const QString& value) { setSupportCfg_(value); },
               QStringLiteral("key=value/?"), QStringLiteral("配置支撑参数?"));
    addCommand(QStringLiteral("@setGlobalCfg"), [this](const QString& value) { setGlobalCfg_(value); },
               QStringLiteral("key=value/?"), QStringLiteral("配置全局参数?"));
    addCommand(QStringLiteral("@getCfg"), [this](const QString& value) { getCfg_(value); }, QStringLiteral("key/?"),
               QStringLiteral("获取参数(全局/机器)"));
    addCommand(QStringLiteral("saveAllCfg"), [](const QString&) { ConfigSet::getInstance()->saveAllCfg(); },
               QString(), QStringLiteral("保存所有参数,默认参数不会保存"));
    addCommand(QStringLiteral("@createMachineIfNotExist"),
               [this](const QString& value) { createMachineIfNotExist_(value); }, QStringLiteral("machineType"),
               QStringLiteral("新建机器，如果机器不存在"));
    addCommand(QStringLiteral("resetMachinePara"),
               [](const QString&) { CurrentMachinePara::getInstance()->resetCurrentProfile(); }, QString(),
               QStringLiteral("复位当前机器参数"));
    addCommand(QStringLiteral("@exportMachinePara"), [this](const QString& value) { exportMachinePara_(value); },
               QStringLiteral("confName"), QStringLiteral("导出机器参数"));
    addCommand(QStringLiteral("@loadMachinePara"), [this](const QString& value) {
        // The import commands share importSettings_ and differ in the key table and mode they
        // pass. The table is handed over by address and belongs to the singleton, so it is not
        // copied here.
        importSettings_(QStringLiteral("@loadMachinePara"), value, &CurrentMachinePara::getInstance()->profileParaKeys,
                        QStringLiteral("add_new_profile"));
    }, QStringLiteral("confName"), QStringLiteral("导入机器参数"));
    // Registered without a value, as they always were: the parser hands them
    // none, so they can only say that a file is expected.
    addCommand(QStringLiteral("@loadSupportConfig"), [this](const QString& value) {
        importSettings_(QStringLiteral("@loadSupportConfig"), value, &SupportPara::getInstance()->weightConfKeys,
                        QString());
    }, QString(), QStringLiteral("载入支撑配置"));
    addCommand(QStringLiteral("@loadAutoSupportConfig"), [this](const QString& value) {
        importSettings_(QStringLiteral("@loadAutoSupportConfig"), value,
                        &SupportPara::getInstance()->autoSupportConfKeys, QString());
    }, QString(), QStringLiteral("载入自动支撑配置"));
}

void CmdLineParse::registerSceneCommands_()
{
    addCommand(QStringLiteral("@openFile"), [this](const QString& value) {
        const QString path = absoluteFileName(value);
        // The load may go on in the job queue after loadFile returns. Waiting for the queue lets a
        // following command on the same line, such as @transform, work on the loaded model; if the
        // wait times out, those commands are skipped instead.
        timed_(QStringLiteral("openFile"), [path] { WindowOpHub::getInstance()->loadFile(path); }, true);
    }, QStringLiteral("fileName"), QStringLiteral("打开文件"));
    addCommand(QStringLiteral("@removeFile"), [this](const QString& value) { removeFile_(value); },
               QStringLiteral("index/all"), QStringLiteral("移除文件,后面接索引0,1,2或者all"));
    addCommand(QStringLiteral("@showOpendFileName"), [this](const QString& value) { showOpenedFileName_(value); },
               QStringLiteral("index/all"), QStringLiteral("显示已经加载的文件名,后面接索引0,1,2或者all"));
    addCommand(QStringLiteral("@selectModel"), [this](const QString& value) { selectModel_(value); },
               QStringLiteral("index"), QStringLiteral("选择模型,后面接0,1,2，可以使指定模型被选中"));
}

void CmdLineParse::registerSupportCommands_()
{
    addCommand(QStringLiteral("enterSupportUI"), [this](const QString&) {
        WindowOpHub::getInstance()->setSupportMode(true);
        // Keeps events flowing for half a second so that work posted by the mode change can run
        // before the next command. Unlike waitForJobs_, this is a fixed delay that looks at no
        // queue and cannot abort the line.
        pause_(500);
    }, QString(), QStringLiteral("进入支撑状态"));
    addCommand(QStringLiteral("removeAllSupport"), [](const QString&) { SupportSet::getInstance()->clearAll(); },
               QString(), QStringLiteral("移除所有支撑"));
    addCommand(QStringLiteral("autoSupportPlatform"), [this](const QString&) {
        // Differs from autoSupportAll only in the flag given to autoSupport: false here, true
        // there.
        timed_(QStringLiteral("autoSupportPlatform"), [] { SupportSet::getInstance()->autoSupport(false); }, true);
    }, QString(), QStringLiteral("平台自动支撑"));
    addCommand(QStringLiteral("autoSupportAll"), [this](const QString&) {
        timed_(QStringLiteral("autoSupportAll"), [] { SupportSet::getInstance()->autoSupport(true); }, true);
    }, QString(), QStringLiteral("所有自动支撑"));
    addCommand(QStringLiteral("getTotalSupportNum"),
               [this](const QString&) { logSupportCount_("total Support Num:", -1); }, QString(),
               QStringLiteral("获取所有支撑个数"));
    addCommand(QStringLiteral("getTotalUpTouchSupportNum"),
               [this](const QString&) { logSupportCount_("Up Touch Support Num:", 1); }, QString(),
               QStringLiteral("获取所有接触支撑个数"));
    addCommand(QStringLiteral("getTotalMainSupportNum"),
               [this](const QString&) { logSupportCount_("Main Support Num:", 3); }, QString(),
               QStringLiteral("获取总共的主支撑个数"));
    addCommand(QStringLiteral("exitSupportUI"), [this](const QString&) {
        WindowOpHub::getInstance()->setSupportMode(false);
        pause_(500);
    }, QString(), QStringLiteral("退出支撑状态"));
}

void CmdLineParse::registerOperationCommands_()
{
    addCommand(QStringLiteral("startSlice"), [this](const QString&) {
        // Because this waits for the queue, getSliceVolume and getPrintTime can follow on the same
        // line and read the finished slice.
        timed_(QStringLiteral("startSlice"), [] { Slicer::getInstance()->startSlice(false); }, true);
    }, QString(), QStringLiteral("开始切片"));
    addCommand(QStringLiteral("getSliceVolume"), [](const QString&) {
        // Without a preview object nothing is logged, not even an error, so a client must not
        // count on an answer.
        if (const PreviewPaiter* preview = PreviewPaiter::getInstance())
            qCInfo(consoleLog) << "getSliceVolume" << preview->printSummary().volume << "ml";
    }, QString(), QStringLiteral("获取切片后的体积"));
    addCommand(QStringLiteral("getPrintTime"), [](const QString&) {
        if (const PreviewPaiter* preview = PreviewPaiter::getInstance()) {
            const double t = preview->printSummary().printTimeSeconds;
            // Fractions of a second are dropped, not rounded, and hours do not wrap at a day. For
            // t = 7384.6 the rest is 7384 % 3600 = 184, which gives 2h3m4s; 90000 gives 25h0m0s.
            const qint64 rest = qint64(t) % 3600;
            qCInfo(consoleLog) << "getPrintTime"
                               << QStringLiteral("%1h%2m%3s").arg(qint64(t / 3600)).arg(rest / 60).arg(rest % 60);
        }
    }, QString(), QStringLiteral("获取切片后的打印时间"));
    addCommand(QStringLiteral("@saveFile"), [this](const QString& value) {
        // The outcome arrives through the completion logFailedSave_, not as a return value. That
        // function is static and only logs, so the commands after a failed save still run.
        timed_(QStringLiteral("saveFile"),
               [value] { WindowOpHub::getInstance()->saveFile(value, &CmdLineParse::logFailedSave_, nullptr, true, false); },
               true);
    }, QStringLiteral("fileName"), QStringLiteral("保存文件"));
    addCommand(QStringLiteral("@transform"), [this](const QString& value) {
        // Exactly three parts are required: "10,20,0" passes, while "10,20" is logged and the
        // model stays where it is. The operation is neither timed nor waited for.
        if (expectParts_(QStringLiteral("@transform"), value, 3, false, QStringLiteral("x,y,z")))
            runOperation_(QStringLiteral("transform"), QStringLiteral("xyz"), value);
    }, QStringLiteral("x,y,z"), QStringLiteral("移动模型"));
    addCommand(QStringLiteral("getTransform"), [](const QString&) {
        // These zeros are what gets logged when no model is shown, so the command answers in
        // either case.
        float x = 0, y = 0, z = 0;
        if (const Model* model = CurrentModelPara::getInstance()->shownModel()) {
            x = model->_m_position.x();
            y = model->_m_position.y();
            // The height comes from the model's lift, which is kept apart from the position that
            // supplies x and y.
            z = model->_m_lift;
        }
        qCInfo(consoleLog) << "current Model transform:" << x << y << z;
    }, QString(), QStringLiteral("获取模型坐标"));

    struct AxisCommand
    {
        const char* name;
        const char* tool;
        const char* type;
        const char* help;
    };
    // One row per command: the tool becomes the operation's name and the type picks the axis.
    // "@zScale" with the value 1.5 ends as doOperation("scale", "zratio", "1.5", true).
    static const AxisCommand axisCommands[] = {
        {"@xRotate", "rotate", "xrotate", "绕X轴旋转"}, {"@yRotate", "rotate", "yrotate", "绕Y轴旋转"},
        {"@zRotate", "rotate", "zrotate", "绕Z轴旋转"}, {"@xScale", "scale", "xratio", "X方向缩放"},
        {"@yScale", "scale", "yratio", "Y方向缩放"},    {"@zScale", "scale", "zratio", "Z方向缩放"},
    };
    for (const AxisCommand& axis : axisCommands) {
        const QString name = QLatin1String(axis.name);
        const QString tool = QLatin1String(axis.tool);
        const QString type = QLatin1String(axis.type);
        // The strings are captured by value because the handler outlives this loop. The help text
        // needs fromUtf8, as it is not Latin-1 like the other columns.
        addCommand(name, [this, name, tool, type](const QString& value) {
            if (expectParts_(name, value, 1, false, QStringLiteral("value")))
                runOperation_(tool, type, value);
        }, QStringLiteral("value"), QString::fromUtf8(axis.help));
    }

    // The axis travels as the operation's type and the value stays empty: x becomes
    // doOperation("mirror", "x", "", true). It is passed on without a check here.
    addCommand(QStringLiteral("@mirror"),
               [this](const QString& value) { runOperation_(QStringLiteral("mirror"), value, QString()); },
               QStringLiteral("axial"), QStringLiteral("x/y/z方向镜像"));
    addCommand(QStringLiteral("reverseNormal"),
               [this](const QString&) { runOperation_(QStringLiteral("reverseNormal"), QString(), QString()); },
               QString(), QStringLiteral("反转法向"));
    addCommand(QStringLiteral("@digHole"), [this](const QString& value) { digHole_(value); },
               QStringLiteral("x,y,z,size"), QString());
    addCommand(QStringLiteral("@hollow"), [this](const QString& value) {
        // The depth is the value of the "digEmpty" operation. Unlike the rotations and scalings,
        // this one waits for the job queue before the next command starts.
        timed_(QStringLiteral("hollow"), [this, value] { runOperation_(QStringLiteral("digEmpty"), QStringLiteral("0"), value); },
               true);
    }, QStringLiteral("depth"), QStringLiteral("镂空"));
    // Redo and undo call ToolsProxy directly and bypass runOperation_, which would enter them in
    // the undo list as operations of their own.
    addCommand(QStringLiteral("redo"), [](const QString&) { ToolsProxy::getInstance()->redoOperation(); }, QString(),
               QStringLiteral("重做"));
    addCommand(QStringLiteral("undo"), [](const QString&) { ToolsProxy::getInstance()->undoOperation(); }, QString(),
               QStringLiteral("撤销"));
}

// The message box tells the user at the window; a script or a client of the
// port hears it only through the log.
void CmdLineParse::logFailedSave_(const FileRequestOutcome& outcome)
{
    // As the message box judges it: a note beside a written file is no failure.
    if (!outcome.cancelled && outcome.resultCode >= 0)
        return;
    // The order matters: a cancelled save is reported as such whatever its code or text, then the
    // specific error text wins, and the general text for the result code is the last resort.
    const QString reason = outcome.cancelled          ? QStringLiteral("the save was cancelled")
                           : !outcome.errorText.isEmpty() ? outcome.errorText
                                                          : MeshLoaderBase::resultText(outcome.resultCode);
    // Both texts go into one arg call, so a path that itself contains "%2" is not filled in with
    // the reason, as it would be with chained calls.
    qCWarning(consoleLog).noquote()
        << QStringLiteral("   Error: @saveFile: %1 was not saved: %2").arg(outcome.path, reason);
}

void CmdLineParse::runOperation_(const QString& name, const QString& type, const QString& value)
{
    ToolsProxy::getInstance()->doOperation(name, type, value, true);
}

// Runs the work at once on the calling thread. The label names the command both in the timing
// output and in the message of a wait that gave up.
void CmdLineParse::timed_(const QString& label, const std::function<void()>& work, bool waits)
{
    printInterval(QStringLiteral("ms"), true);
    work();
    // The result can be ignored: on a time-out waitForJobs_ has already set lineAborted, which
    // makes runTokens_ stop after this handler. The interval below is printed even then. It
    // includes the wait, which takes about 200 ms at the least, since the queue must be seen idle
    // at two polls 100 ms apart.
    if (waits)
        waitForJobs_(label);
    printInterval(label);
}
