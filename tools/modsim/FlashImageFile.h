#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The flash of a simulated chip, kept in a file of exactly its size. A missing file is a chip
// erased to AcErased; a file of another size is refused with *AError set, rather than cut or padded.
std::optional<QByteArray> LoadFlashImage(const QString& AsPath, int AiSize, char AcErased, QString* AError);
// Replaces the file in one step, so a reader never sees half an image.
bool SaveFlashImage(const QString& AsPath, const QByteArray& AImage, QString* AError);
