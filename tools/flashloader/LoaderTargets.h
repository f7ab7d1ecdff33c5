#pragma once

#include <QString>
#include <QtGlobal>

// How the loader reaches a device's boot loader.
enum TeBootProtocol
{
    bpStm32, // the STM32 USART boot loader, through stm32flash
    bpStm8,  // the STM8 UART boot loader, spoken by the loader itself
};

// A device the loader can flash: the name on its command line, how its boot loader is spoken to,
// the product ID an STM32 boot loader answers with (STM8 boot loaders have none), and its flash.
struct TrLoaderTarget
{
    const char* name;
    TeBootProtocol protocol;
    quint16 productId;
    quint32 flashStart;
    int flashSize;
    char erasedByte;
};

// The device of that exact name, or nullptr with *AWhy saying why it cannot be served.
const TrLoaderTarget* FindLoaderTarget(const QString& AsDevice, QString* AWhy);
