#pragma once
// One capture device as the recorder lists it: the backend's identifier
// and the description shown to the user.

#include <QtCore/QByteArray>
#include <QtCore/QString>

struct AudioCaptureDevice {
    QByteArray id;
    QString description;

    bool isNull() const { return id.isEmpty(); }
    bool operator==(const AudioCaptureDevice &) const = default;
};
