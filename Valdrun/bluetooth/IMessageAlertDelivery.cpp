/*
 * Sends the Bluetooth monitor's loss and return alerts, and the settings window's test message, as
 * iMessages by handing each text to MessagesAlertSender with the runner this object owns. Whether
 * delivery is on and who receives it are read from QSettings once, at construction, and each
 * setter writes its value straight back. The status line is derived from those two values only in
 * updateStatus; after that, each send replaces it with a timestamped success or a failure text. A
 * failure also emits `failed` with MessagesAlertError's sentence for the user.
 */
#include "Valdrun/bluetooth/IMessageAlertDelivery.h"

#include "Valdrun/bluetooth/BluetoothMonitorTexts.h"
#include "Valdrun/bluetooth/MessagesAlertSender.h"

#include <QDateTime>
#include <QLocale>

namespace valdrun {

namespace {

// Values stored under another key are not read, so renaming either key drops what users saved
// before.
const QString enabledKey = "bluetoothLossIMessageEnabled";
const QString recipientKey = "bluetoothLossIMessageRecipient";

// The INI store gives back text after a restart ("true"); anything that is
// not a clear yes reads as no.
bool readEnabled(const QSettings& settings) {
    const QVariant value = settings.value(enabledKey);
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() == QMetaType::QString) return value.toString().compare("true", Qt::CaseInsensitive) == 0;
    return false;
}

QString readRecipient(const QSettings& settings) {
    const QVariant value = settings.value(recipientKey);
    // Text with commas that was not written by this program reads as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(", ");
    // A missing value gives an empty string, which updateStatus reports as "Not configured".
    return value.toString();
}

}  // namespace

IMessageAlertDelivery::IMessageAlertDelivery(Clock& clock, QSettings& settings,
                                             std::unique_ptr<MessagesScriptRunner> runner, QObject* parent)
    : QObject(parent),
      clock_(clock),
      settings_(settings),
      runner_(std::move(runner)),
      enabled_(readEnabled(settings)),
      recipient_(readRecipient(settings)) {
    // Without this call, status_ would keep its default "Not configured" even when a recipient was
    // stored.
    updateStatus();
}

IMessageAlertDelivery::~IMessageAlertDelivery() = default;

void IMessageAlertDelivery::setEnabled(bool enabled) {
    enabled_ = enabled;
    emit enabledChanged();
    settings_.setValue(enabledKey, enabled);
}

void IMessageAlertDelivery::setRecipient(const QString& recipient) {
    recipient_ = recipient;
    emit recipientChanged();
    settings_.setValue(recipientKey, recipient);  // as typed, not trimmed
}

void IMessageAlertDelivery::updateStatus() {
    // A recipient of only spaces or line breaks counts as none. This matches
    // MessagesAlertSender::send, which trims before checking.
    if (recipient_.trimmed().isEmpty()) {
        setStatus("Not configured");
    } else {
        // An empty recipient wins over the switch: enabled with a blank recipient still reads "Not
        // configured".
        setStatus(enabled_ ? "Enabled" : "Ready, but off");
    }
}

void IMessageAlertDelivery::sendTest() {
    // Neither enabled_ nor the status is checked first. A blank recipient comes back as a
    // missingRecipient failure.
    const auto failure = MessagesAlertSender::send(
        "Valdrun test alert. Messages delivery is working on this computer.", recipient_, *runner_);
    if (!failure) {
        setStatus("Test message sent");
        return;
    }
    setStatus("Could not send");
    emit failed(failure->errorDescription());
}

void IMessageAlertDelivery::sendLossAlert(const core::TrackedBluetoothDevice& device) {
    // While off, nothing is sent and the status stays as it was.
    if (!enabled_) return;
    // The second argument is the status prefix; on success send appends the local time, giving,
    // for example, "Last alert sent at 22:13".
    send("Valdrun alert: " + QString::fromStdString(device.name) +
             " is no longer nearby. No Bluetooth signal has been received for " +
             lossDelayDescription(device.lossAlertDelay) + ".",
         "Last alert sent at ");
}

void IMessageAlertDelivery::sendReturnAlert(const core::TrackedBluetoothDevice& device) {
    if (!enabled_) return;
    send("Valdrun update: " + QString::fromStdString(device.name) +
             " is nearby again. Its Bluetooth signal has returned.",
         "Last update sent at ");
}

void IMessageAlertDelivery::send(const QString& text, const QString& sentStatus) {
    // One synchronous try with no retry, so the caller waits for as long as the runner takes.
    const auto failure = MessagesAlertSender::send(text, recipient_, *runner_);
    if (!failure) {
        setStatus(sentStatus + shortTimeNow());
        return;
    }
    setStatus("Last delivery failed");
    emit failed(failure->errorDescription());
}

void IMessageAlertDelivery::setStatus(const QString& status) {
    status_ = status;
    emit statusChanged();
}

QString IMessageAlertDelivery::shortTimeNow() const {
    // The time comes from the injected clock, not the system's, so a driven clock decides what the
    // status shows.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now().time_since_epoch()).count();
    // Hours and minutes in the user's style; the C locale's short format
    // carries seconds, so there it falls back to a 24-hour clock.
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Any format that has a seconds field is replaced, not only the C locale's.
    if (format.contains(u's')) format = "HH:mm";
    // Only the time part is formatted, so the date never appears.
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds).time(), format);
}

}  // namespace valdrun
