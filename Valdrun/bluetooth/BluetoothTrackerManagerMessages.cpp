// The Bluetooth monitor's alerts by iMessage, through the Messages application.
#include "Valdrun/bluetooth/BluetoothTrackerManager.h"

#include "Valdrun/bluetooth/BluetoothMonitorTexts.h"
#include "Valdrun/bluetooth/MessagesAlertSender.h"

#include <QDateTime>
#include <QLocale>

namespace valdrun {

// A blank or whitespace-only recipient gives "Not configured" whatever the enabled flag says.
// Otherwise the flag chooses between "Enabled" and "Ready, but off".
void BluetoothTrackerManager::updateIMessageStatus() {
    if (iMessageRecipient_.trimmed().isEmpty()) {
        setIMessageStatus("Not configured");
    } else {
        setIMessageStatus(iMessageAlertsEnabled_ ? "Enabled" : "Ready, but off");
    }
}

// The test is sent whether or not alerts are enabled. A failure sets the status and also shows its
// description as the passing error alert.
void BluetoothTrackerManager::sendTestIMessage() {
    const auto failure = MessagesAlertSender::send("Valdrun test alert. Messages delivery is working on this Mac.",
                                                   iMessageRecipient_, *scriptRunner_);
    if (!failure) {
        setIMessageStatus("Test message sent");
        return;
    }
    setIMessageStatus("Could not send");
    setErrorMessage(failure->errorDescription());
}

// Nothing is sent when alerts are off. The text names the device's delay, so a delay of 30 reads
// "…for 30 seconds."
void BluetoothTrackerManager::sendIMessageLossAlert(const core::TrackedBluetoothDevice& device) {
    if (!iMessageAlertsEnabled_) return;
    sendIMessageAlert("Valdrun alert: " + QString::fromStdString(device.name) +
                          " is no longer nearby. No Bluetooth signal has been received for " +
                          lossDelayDescription(device.lossAlertDelay) + ".",
                      "Last alert sent at ");
}

void BluetoothTrackerManager::sendIMessageReturnAlert(const core::TrackedBluetoothDevice& device) {
    if (!iMessageAlertsEnabled_) return;
    sendIMessageAlert("Valdrun update: " + QString::fromStdString(device.name) +
                          " is nearby again. Its Bluetooth signal has returned.",
                      "Last update sent at ");
}

// On success, the status is the given prefix plus the local time, for example "Last alert sent at
// 14:05". On failure, the status says so and the error alert shows the description.
void BluetoothTrackerManager::sendIMessageAlert(const QString& text, const QString& sentStatus) {
    const auto failure = MessagesAlertSender::send(text, iMessageRecipient_, *scriptRunner_);
    if (!failure) {
        setIMessageStatus(sentStatus + shortTimeNow());
        return;
    }
    setIMessageStatus("Last delivery failed");
    setErrorMessage(failure->errorDescription());
}

// The clock's wall time is turned into milliseconds since 1970 and then into the local time of
// day.
QString BluetoothTrackerManager::shortTimeNow() const {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now().time_since_epoch()).count();
    // Hours and minutes in the user's style; the C locale's short format
    // carries seconds, so there it falls back to a 24-hour clock.
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // A short format that shows seconds, such as "HH:mm:ss", is replaced, so only hours and
    // minutes appear.
    if (format.contains(u's')) format = "HH:mm";
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds).time(), format);
}

}  // namespace valdrun
