/*
 * Presents the manager's message-alert settings to a view. Every read forwards to
 * BluetoothTrackerManager, and its flag, status and error notifications all re-emit as one changed
 * signal. Recipient notifications pass through recipientChanged instead, which recomputes the
 * status only when the text differs from the last one seen, then emits changed as well.
 */
#include "Valdrun/windows/AlertDeliveryPresenter.h"

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"

namespace valdrun {

namespace {

// White space and line breaks at both ends.
bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

AlertDeliveryPresenter::AlertDeliveryPresenter(BluetoothTrackerManager& manager, QObject* parent)
    : QObject(parent), manager_(manager), lastRecipient_(manager.iMessageRecipient()) {
    connect(&manager_, &BluetoothTrackerManager::iMessageAlertsEnabledChanged, this, &AlertDeliveryPresenter::changed);
    connect(&manager_, &BluetoothTrackerManager::iMessageStatusChanged, this, &AlertDeliveryPresenter::changed);
    connect(&manager_, &BluetoothTrackerManager::errorMessageChanged, this, &AlertDeliveryPresenter::changed);
    connect(&manager_, &BluetoothTrackerManager::iMessageRecipientChanged, this,
            &AlertDeliveryPresenter::recipientChanged);
}

bool AlertDeliveryPresenter::alertsEnabled() const { return manager_.iMessageAlertsEnabled(); }

void AlertDeliveryPresenter::setAlertsEnabled(bool enabled) {
    manager_.setIMessageAlertsEnabled(enabled);
    // The status is recomputed after the flag is stored, so it reflects the new setting.
    manager_.updateIMessageStatus();
}

QString AlertDeliveryPresenter::recipient() const { return manager_.iMessageRecipient(); }

void AlertDeliveryPresenter::setRecipient(const QString& recipient) {
    // An equal value is skipped, so assigning the same text makes no manager call.
    if (recipient != manager_.iMessageRecipient()) manager_.setIMessageRecipient(recipient);
}

QString AlertDeliveryPresenter::status() const { return manager_.iMessageStatus(); }

bool AlertDeliveryPresenter::recipientIsEmpty() const { return isBlank(manager_.iMessageRecipient()); }

void AlertDeliveryPresenter::sendTestAlert() {
    // A recipient made only of spaces or line breaks counts as empty, so no test is sent.
    if (!recipientIsEmpty()) manager_.sendTestIMessage();
}

bool AlertDeliveryPresenter::showsAlert() const { return manager_.errorMessage().has_value(); }

QString AlertDeliveryPresenter::alertMessage() const {
    // With no error present, the text is the fallback; showsAlert is false in that case.
    return manager_.errorMessage().value_or(QStringLiteral("Unknown error"));
}

void AlertDeliveryPresenter::dismissAlert() { manager_.dismissErrorMessage(); }

// Each change of the recipient (not its first value) recomputes the status.
void AlertDeliveryPresenter::recipientChanged() {
    const QString recipient = manager_.iMessageRecipient();
    if (recipient != lastRecipient_) {
        lastRecipient_ = recipient;
        manager_.updateIMessageStatus();
    }
    // changed is emitted even when the recipient text is the same as before.
    emit changed();
}

}  // namespace valdrun
