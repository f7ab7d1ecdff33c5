/*
 * Turns one complete line of loader output into log entries and statuses by searching it for the
 * fixed texts of a table. DosCommand1NewLine feeds it the lines and applies the reactions in the
 * order returned, so when several rows match, the status of the last one stays. No state is kept
 * between lines.
 */
#include "uFlashLoaderOutput.h"

namespace {

struct TrOutputRow
{
    const char* sContains;
    // The log entry is sLogPrefix + the line, or sFixedLog when set, or nothing when both are null.
    const char* sLogPrefix;
    const char* sFixedLog;
    TeStatus eStatus;
    bool bAnswerEmptyLine;
};

// Each text must be spelled as the loader prints it, capitals included; a line that contains none
// of them changes nothing in the window.
const TrOutputRow OutputRows[] = {
    {"file does not exist", "固件文件不存在 \r\n", nullptr, sFail, false},
    {"cannot open file", "固件文件打开失败 \r\n", nullptr, sFail, false},
    {"Cannot open the com port", nullptr, nullptr, sCommErr, true},
    {"Unrecognized device...", "未识别的模块，请确认模块是否进入升级模式 \r\n", nullptr, sFail, false},
    {"The flash may be read protected", nullptr, "升级中断，请重试 \r\nAbort failure,please try again", sFail,
     false},
    {"some pages may be write protected", nullptr, "校验失败，请重试 \r\nVerify failure,please try again",
     sFail, false},
    {"bad parameter", "软件传参错误 \r\n", nullptr, sFail, false},
    {"No response from the target", "未检测到模块 \r\n", nullptr, sRetry, false},
    {"Please, reset your device then restart upgrade", "请重新给模块上电，并重新点击[开始升级] \r\n", nullptr,
     sRetry, false},
    {"Your code is running...", "升级成功 \r\n", nullptr, sSucceed, false},
    {"but not started", "固件已写入并校验，但未运行 \r\n", nullptr, sNotStarted, false},
};

} // namespace

std::vector<TrLoaderReaction> LoaderLineReactions(const QString& AsLine)
{
    std::vector<TrLoaderReaction> reactions;
    for (const TrOutputRow& row : OutputRows) {
        if (!AsLine.contains(QString::fromUtf8(row.sContains)))
            continue;
        // Stays empty for the com port row, so the window logs nothing for it but still shows
        // sCommErr and answers the loader.
        QString log;
        if (row.sFixedLog)
            log = QString::fromUtf8(row.sFixedLog);
        else if (row.sLogPrefix)
            log = QString::fromUtf8(row.sLogPrefix) + AsLine;
        reactions.push_back({log, row.eStatus, row.bAnswerEmptyLine});
    }
    return reactions;
}
