/*
 * Turns one-shot Qt position requests into the provider's callbacks: requestLocation asks the
 * source for a single update within the timeout, handleUpdate hands each position on as a
 * one-element list of fixes, and handleError maps the source's errors to coded failures. An access
 * error marks authorization denied. Without a source, requests do nothing and authorization stays
 * restricted.
 */
#include "Valdrun/platform/QtLocationProvider.h"

#include <cmath>

namespace valdrun {

QtLocationProvider::QtLocationProvider(QGeoPositionInfoSource* source, std::chrono::milliseconds timeout,
                                       QObject* parent)
    : QObject(parent),
      source_(source ? source : QGeoPositionInfoSource::createDefaultSource(nullptr)),
      timeout_(timeout) {
    if (!source_) return;  // no positioning back end on this system
    source_->setParent(this);
    // About a hundred metres is enough: no satellite fix needed.
    source_->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
    authorization_ = LocationAuthorization::authorizedAlways;
    connect(source_, &QGeoPositionInfoSource::positionUpdated, this, &QtLocationProvider::handleUpdate);
    connect(source_, &QGeoPositionInfoSource::errorOccurred, this, &QtLocationProvider::handleError);
}

void QtLocationProvider::requestWhenInUseAuthorization() {
    // Nothing to ask before the first request; see the class comment.
}

void QtLocationProvider::requestLocation() {
    if (source_) source_->requestUpdate(int(timeout_.count()));
}

void QtLocationProvider::stopUpdatingLocation() {
    if (source_) source_->stopUpdates();
}

void QtLocationProvider::handleUpdate(const QGeoPositionInfo& info) {
    LocationFix fix;
    fix.latitude = info.coordinate().latitude();
    fix.longitude = info.coordinate().longitude();
    fix.timestamp = Instant{std::chrono::milliseconds{info.timestamp().toMSecsSinceEpoch()}};
    // Accuracy carries validity: -1 marks a position that is not valid, 0 a valid one whose
    // accuracy is missing or not finite, and any other value is the source's stated accuracy.
    if (!info.isValid()) {
        fix.horizontalAccuracy = -1;
    } else if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        const double accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
        fix.horizontalAccuracy = std::isfinite(accuracy) ? accuracy : 0;
    } else {
        fix.horizontalAccuracy = 0;  // a valid coordinate whose accuracy the source does not state
    }
    if (onLocations) onLocations({fix});
}

void QtLocationProvider::handleError(QGeoPositionInfoSource::Error error) {
    LocationError failure;
    switch (error) {
    case QGeoPositionInfoSource::UpdateTimeoutError:
        failure = {0, "no location is available at the moment"};
        break;
    case QGeoPositionInfoSource::AccessError:
        failure = {1, "access to the location was refused"};
        // The callback runs only on the change, so a second refusal in a row is reported as an
        // error but not as a new authorization.
        if (authorization_ != LocationAuthorization::denied) {
            authorization_ = LocationAuthorization::denied;
            if (onAuthorizationChanged) onAuthorizationChanged();
        }
        break;
    case QGeoPositionInfoSource::ClosedError:
        failure = {2, "the location service stopped"};
        break;
    // Codes: 0 for a timeout, 1 for refused access, 2 for a closed service and every other error.
    default:
        failure = {2, "the location service failed"};
        break;
    }
    if (onError) onError(failure);
}

}  // namespace valdrun
