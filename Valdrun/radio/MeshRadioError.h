#pragma once

// The failures of the radio client's operations. Each carries a sentence for
// the user: description() as a QString, what() the same text in UTF-8.

#include <QByteArray>
#include <QString>

#include <exception>
#include <stdexcept>

namespace valdrun {

class MeshRadioError : public std::exception {
public:
    enum class Kind { bridge, noRadio, bridgeMissing, bridgeStopped, invalidBridgeReply, requestTimedOut };

    // A failure the bridge reported, with its own text.
    static MeshRadioError bridge(QString text);
    static MeshRadioError noRadio();
    static MeshRadioError bridgeMissing();
    static MeshRadioError bridgeStopped();
    static MeshRadioError invalidBridgeReply();
    static MeshRadioError requestTimedOut();

    Kind kind() const { return kind_; }
    QString description() const { return description_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    MeshRadioError(Kind kind, QString description);

    Kind kind_;
    QString description_;
    QByteArray utf8_;
};

// A failure the system reported while starting or feeding the bridge (the
// process could not be started, its input could not be written), with the
// system's own text; or a request that has no line form.
class MeshRadioSystemError : public std::runtime_error {
public:
    explicit MeshRadioSystemError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString description() const { return QString::fromUtf8(what()); }
};

// What the requests still waiting for the bridge fail with when the user
// disconnects.
class MeshRadioCancelled : public std::exception {
public:
    const char* what() const noexcept override;
    static QString description() { return QString::fromUtf8(text); }

private:
    static constexpr const char* text = "The request was cancelled because the radio was disconnected.";
};

}  // namespace valdrun
