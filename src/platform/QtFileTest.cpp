/*
 * Asks QFileInfo about the path; a missing file, a folder or a hidden file gives false.
 */
#include "platform/QtFileTest.h"

#include <QFileInfo>
#include <QString>

bool QtFileTest::normalFileExists(const std::wstring &path)
{
    const QFileInfo info(QString::fromStdWString(path));
    return info.isFile() && !info.isHidden();
}
