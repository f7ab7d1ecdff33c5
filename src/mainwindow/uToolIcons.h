#pragma once

#include <QIcon>

// The tool bar's pictures, drawn rather than shipped as files: a coloured tile with a white sign.
enum class TToolIcon
{
    Network,
    Serial,
    Search,
    PortOpen,
    PortClose,
    EnterConfig,
    ReadParams,
    ExitConfig,
    Firmware,
    Inspect,
    CommandSet,
    ImportExport,
    Export,
    Import,
    Settings,
    Language,
};

QIcon ToolIcon(TToolIcon icon);
