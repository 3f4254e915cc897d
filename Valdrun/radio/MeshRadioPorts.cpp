// The serial ports a Meshtastic USB radio may be attached at, and their labels.

#include "Valdrun/radio/MeshRadio.h"

#include "core/MeshtasticSerialPort.h"

#include <QDir>

#include <algorithm>

namespace valdrun {

QStringList MeshRadio::availablePorts(const QString& folder) {
    // Device nodes count as system entries; symbolic links are kept as they are
    // listed. A folder that cannot be read lists nothing.
    const QDir directory(folder);
    const auto names = directory.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList ports;
    for (const auto& name : names) {
        if (core::MeshtasticSerialPort::isSupportedDeviceName(name.toStdString())) {
            ports << directory.filePath(name);
        }
    }
    // Plain code-unit order: byte order for these ASCII names.
    std::sort(ports.begin(), ports.end());
    return ports;
}

QString MeshRadio::displayName(const QString& port) {
    // The last path component, as a file path reads: trailing slashes do not
    // make an empty component.
    QString path = port;
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    const QString name = path == QStringLiteral("/") ? path : path.section(u'/', -1);

    const auto pieces = name.split(u'-', Qt::SkipEmptyParts);
    const QString suffix = pieces.isEmpty() ? QString() : pieces.last();

    QString kind = QStringLiteral("USB device");
    if (name.contains(QStringLiteral("SLAB_USB"))) {
        kind = QStringLiteral("Silicon Labs USB device");
    } else if (name.contains(QStringLiteral("wchusbserial"))) {
        kind = QStringLiteral("WCH USB device");
    }
    return suffix.isEmpty() ? kind : kind + QStringLiteral(" · ") + suffix;
}

}  // namespace valdrun
