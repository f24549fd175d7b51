/*
 * Keeps the editor's shared state in one object reached through shared(). Each property setter
 * stores its value and emits the matching signal without comparing it to the old one, so setting
 * an equal value notifies again. A list of projects in process decides, together with the open
 * project, whether editing is allowed. Further methods turn seconds into text and back, crop
 * images, test for a network and hand events to trackers, which stay silent until setTrackers
 * installs them.
 */
#include "app/model/editor/GeneralModel.h"

#include "app/model/sources/Model.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/SourceProjectContext.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/MainThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>

const QString GeneralModel::kProcessProjectsNotification = QStringLiteral("processProjects");
const QString GeneralModel::kAnnotationTypeHidden = QStringLiteral("Hidden");
const QString GeneralModel::kOpenAnnotationTypeChangeNotification = QStringLiteral("kOpenAnnotationTypeChange");

namespace {

// The last field has no padding; secondsFromTimeString reads it back as tenths.
const QString kTimeFormat = QStringLiteral("%02zi:%02zi:%02zi.%zi");

// The leading integer of a text, as the platform's intValue reads it:
// blanks, then an optional sign and digits; 0 when there are none.
qint64 leadingInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < trimmed.size() && (trimmed.at(at) == QLatin1Char('-') || trimmed.at(at) == QLatin1Char('+'))) {
        negative = trimmed.at(at) == QLatin1Char('-');
        ++at;
    }
    qint64 value = 0;
    // isDigit also accepts digits of other scripts, so the code point test keeps the number to
    // ASCII.
    for (; at < trimmed.size() && trimmed.at(at).isDigit() && trimmed.at(at).unicode() < 128; ++at) {
        // Stops well before qint64 could overflow. The remaining digits are dropped, so a very
        // long number yields only its leading part.
        if (value > 100000000000000LL) break;
        value = value * 10 + trimmed.at(at).digitValue();
    }
    return negative ? -value : value;
}

// The leading number of a text, as the platform's floatValue reads it.
float leadingNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed.at(end) == QLatin1Char('-') || trimmed.at(end) == QLatin1Char('+'))) ++end;
    bool point = false;
    // Takes the longest start made of digits and one point: "12.5s" gives 12.5, "1.2.3" gives 1.2,
    // and "1e3" gives 1 because exponents are not read.
    while (end < trimmed.size()) {
        const QChar c = trimmed.at(end);
        if (c.unicode() < 128 && c.isDigit()) { ++end; continue; }
        if (c == QLatin1Char('.') && !point) { point = true; ++end; continue; }
        break;
    }
    bool ok = false;
    const float value = trimmed.left(end).toFloat(&ok);
    // Empty text, a lone sign or a number too large for a float ends up as 0.
    return ok && std::isfinite(value) ? value : 0.0f;
}

// Built on first use and returned by reference, so setTrackers can replace the function in place.
// Until then it is empty, and callers must test it before calling.
GeneralModel::EventTracker &eventTracker()
{
    static GeneralModel::EventTracker tracker;
    return tracker;
}

GeneralModel::TimingTracker &timingTracker()
{
    static GeneralModel::TimingTracker tracker;
    return tracker;
}

} // namespace

GeneralModel::GeneralModel() = default;

// The thread check runs on every call, not only on the one that creates the object.
GeneralModel &GeneralModel::shared()
{
    platform::assertMainThread("GeneralModel::shared");
    static GeneralModel instance;
    return instance;
}

QString GeneralModel::timeStringWithSeconds(double seconds)
{
    return Model::timeIntervalToString(float(seconds), kTimeFormat);
}

// Adds up the three fields and the tenths: "01:02:03.5" gives 3600 + 120 + 3 + 0.5 = 3723.5. Text
// without exactly three fields before the point gives 0, whatever follows the point. The sum is
// made in float, so the double returned has only float precision.
double GeneralModel::secondsFromTimeString(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('.'));
    // Without a "." there are no tenths.
    const float fraction = pieces.size() > 1 ? leadingNumber(pieces.last()) / 10.0f : 0.0f;
    const QStringList parts = pieces.first().split(QLatin1Char(':'));
    if (parts.size() != 3) return 0;
    const float hours = float(leadingInteger(parts.at(0)));
    const float minutes = float(leadingInteger(parts.at(1)));
    const float seconds = float(leadingInteger(parts.at(2)));
    return double(hours * 3600.0f + minutes * 60.0f + seconds + fraction);
}

float GeneralModel::precisionTime(float time)
{
    return OVSource::precisionTime(time);
}

// Without a GUI application or a screen the result is the default QSizeF, which is invalid with
// both sides -1, so callers should test it before using it. Otherwise it is the area left free by
// panels and the like.
QSizeF GeneralModel::screenSize()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return {};
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? QSizeF(screen->availableSize()) : QSizeF();
}

bool GeneralModel::isVideoMeterialWithSource(const OVSource *source)
{
    return source && source->isTrackClip();
}

// The list holds plain pointers that are only compared here, so it does not keep a project alive.
// Adding a project twice leaves one entry and posts no second notification.
void GeneralModel::addProcessProject(const VideoDataManager *project)
{
    if (!project) return;
    if (std::find(m_processProjectAry.begin(), m_processProjectAry.end(), project) != m_processProjectAry.end())
        return;
    m_processProjectAry.push_back(project);
    platform::NotificationCenter::defaultCenter().postNotification(kProcessProjectsNotification);
}

// Posts the notification even when the project was not on the list, unlike addProcessProject,
// which stays quiet when nothing changes.
void GeneralModel::removeProcessProject(const VideoDataManager *project)
{
    std::erase(m_processProjectAry, project);
    platform::NotificationCenter::defaultCenter().postNotification(kProcessProjectsNotification);
}

// Only a current project found on the process list blocks editing. With no open project, or one
// that has already been destroyed, the answer is true.
bool GeneralModel::currentProjctCanEdit() const
{
    const std::shared_ptr<const SourceProjectContext> project = m_openProject.lock();
    const VideoDataManager *current = project ? project->currentProject() : nullptr;
    if (!current) return true;
    return std::find(m_processProjectAry.begin(), m_processProjectAry.end(), current) == m_processProjectAry.end();
}

// The result is 0 without an open project, so a caller that divides by it must check first.
qint64 GeneralModel::currentFPS() const
{
    const std::shared_ptr<const SourceProjectContext> project = m_openProject.lock();
    return project ? project->currentFPS() : 0;
}

namespace {

std::function<bool()> &networkConnectionCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

void GeneralModel::setNetworkConnectionCheck(std::function<bool()> check)
{
    networkConnectionCheck() = std::move(check);
}

// An installed check replaces the whole test. Otherwise the kernel's route tables are read, and
// the IPv6 one matters only when the IPv4 one shows no default route that is up.
bool GeneralModel::checkNetworkConnection()
{
    if (const auto &check = networkConnectionCheck()) return check();
    // A default route that is up means the system can reach a network, as a
    // reachability test of the zero address does.
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fputs("Error. Count not recover network reachability flags\n", stdout);
        return false;
    }
    routes.readLine();   // header
    while (!routes.atEnd()) {
        // simplified() turns tabs and padding into single blanks, so that the split gives one
        // entry per column. Here column 1 is the destination and column 3 the flags, both in
        // hexadecimal.
        const QList<QByteArray> fields = routes.readLine().simplified().split(' ');
        if (fields.size() < 4) continue;
        bool ok = false;
        const uint flags = fields.at(3).toUInt(&ok, 16);
        // An all-zero destination marks the default route. Flags of "0003", for example, have the
        // lowest bit set, so the route counts as up.
        if (fields.at(1) == "00000000" && ok && (flags & 0x1u)) return true;   // RTF_UP
    }
    QFile routes6(QStringLiteral("/proc/net/ipv6_route"));
    if (routes6.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!routes6.atEnd()) {
            const QList<QByteArray> fields = routes6.readLine().simplified().split(' ');
            if (fields.size() < 10) continue;
            bool ok = false;
            const uint flags = fields.at(8).toUInt(&ok, 16);
            // In the IPv6 table the default route has a destination of 32 zeros and a prefix
            // length of 00. A route through lo stays inside the machine and does not count.
            if (fields.at(0) == QByteArray(32, '0') && fields.at(1) == "00" && ok && (flags & 0x1u)
                && fields.at(9) != "lo")
                return true;
        }
    }
    return false;
}

// Cuts the largest centred part with the proportions of size, and does not scale it down to size.
// For an 800 x 400 image and a size of 200 x 200, the scale is max(0.5, 0.25) = 0.5, so the cut is
// 400 x 400 starting at x = 200.
QImage GeneralModel::clipImage(const QImage &image, const QSizeF &size)
{
    const double bitmapWidth = image.width();
    const double bitmapHeight = image.height();
    const double width = size.width();
    const double height = size.height();
    // A size larger than the image in either direction returns the image whole, as does a null
    // image.
    if (image.isNull() || width > bitmapWidth || height > bitmapHeight) return image;
    // Zero or negative sides would make the scale useless as a divisor; written this way, the test
    // also catches NaN.
    if (!(width > 0) || !(height > 0)) return image;
    const double scale = double(float(std::max(height / bitmapHeight, width / bitmapWidth)));
    const double cutWidth = width / scale;
    const double cutHeight = height / scale;
    // The cut is the smallest whole-pixel rectangle holding the exact one.
    const double left = (bitmapWidth - cutWidth) / 2;
    const double top = (bitmapHeight - cutHeight) / 2;
    const int x0 = int(std::floor(left));
    const int y0 = int(std::floor(top));
    const QRect cut(x0, y0, int(std::ceil(left + cutWidth)) - x0, int(std::ceil(top + cutHeight)) - y0);
    // Rounding outwards, and the scale's float precision, can carry the rectangle past the edge.
    // QImage::copy would fill such pixels with blank ones, so the rectangle is limited to the
    // image.
    return image.copy(cut.intersected(image.rect()));
}

// Replaces both trackers at once; passing an empty function switches that kind of tracking off.
void GeneralModel::setTrackers(EventTracker events, TimingTracker timings)
{
    eventTracker() = std::move(events);
    timingTracker() = std::move(timings);
}

void GeneralModel::trackEventWithCategory(const QString &category, const QString &action, const QString &label,
                                          const QVariant &value)
{
    if (!eventTracker()) return;
    // An event without a value is sent with an integer 0, so the tracker does not receive an
    // invalid QVariant.
    eventTracker()(category, action, label, value.isValid() ? value : QVariant(qint64(0)));
}

void GeneralModel::trackTimeWithCategory(const QString &category, const QString &action, const QString &label,
                                         qint64 time)
{
    if (timingTracker()) timingTracker()(category, action, label, time);
}

// As in the setters below, the value is stored before the signal goes out, so a slot that reads
// the property sees the new one.
void GeneralModel::setIsTimelineScaling(bool value)
{
    m_isTimelineScaling = value;
    emit isTimelineScalingChanged();
}

void GeneralModel::setIsMaterialDraging(bool value)
{
    m_isMaterialDraging = value;
    emit isMaterialDragingChanged();
}

void GeneralModel::setIsVideoPlaying(bool value)
{
    m_isVideoPlaying = value;
    emit isVideoPlayingChanged();
}

void GeneralModel::setDraggingItemFrame(const QRectF &value)
{
    m_draggingItemFrame = value;
    emit draggingItemFrameChanged();
}

void GeneralModel::setDragMaterialData(const std::shared_ptr<OVSource> &value)
{
    m_dragMaterialData = value;
    emit dragMaterialDataChanged();
}

void GeneralModel::setMaterailVisibleRect(const QRectF &value)
{
    m_materailVisibleRect = value;
    emit materailVisibleRectChanged();
}

void GeneralModel::setOribitHeight(double value)
{
    m_oribitHeight = value;
    emit oribitHeightChanged();
}

void GeneralModel::setPreviousValue(const QString &value)
{
    m_previousValue = value;
    emit previousValueChanged();
}

// Type, size, opacity and colour are separate properties, so changing the whole brush sends four
// signals, and a slot may see a mix of old and new values in between.
void GeneralModel::setCurrentBrushType(qint32 value)
{
    m_currentBrushType = value;
    emit currentBrushTypeChanged();
}

void GeneralModel::setCurrentBrushSize(double value)
{
    m_currentBrushSize = value;
    emit currentBrushSizeChanged();
}

void GeneralModel::setCurrentBrushOpacity(double value)
{
    m_currentBrushOpacity = value;
    emit currentBrushOpacityChanged();
}

void GeneralModel::setCurrentBrushColor(const QColor &value)
{
    m_currentBrushColor = value;
    emit currentBrushColorChanged();
}

// The index is not checked against the tracks of a project.
void GeneralModel::setCurrentOrbitIndex(qint64 value)
{
    m_currentOrbitIndex = value;
    emit currentOrbitIndexChanged();
}

void GeneralModel::setCurrentCursorType(qint32 value)
{
    m_currentCursorType = value;
    emit currentCursorTypeChanged();
}

void GeneralModel::setColorPickerScenario(qint32 value)
{
    m_colorPickerScenario = value;
    emit colorPickerScenarioChanged();
}

void GeneralModel::setWidthOfSeconds(double value)
{
    m_widthOfSeconds = value;
    emit widthOfSecondsChanged();
}

// Stores the index alone: it is not checked against m_zoomArray, and m_widthOfSeconds does not
// follow it.
void GeneralModel::setCurrentZoomIndex(qint64 value)
{
    m_currentZoomIndex = value;
    emit currentZoomIndexChanged();
}

void GeneralModel::setIsGetSyncCloudStatus(bool value)
{
    m_isGetSyncCloudStatus = value;
    emit isGetSyncCloudStatusChanged();
}

void GeneralModel::setDragedTransitionType(qint64 value)
{
    m_dragedTransitionType = value;
    emit dragedTransitionTypeChanged();
}

void GeneralModel::setOperationSource(const std::shared_ptr<OVSource> &value)
{
    m_operationSource = value;
    emit operationSourceChanged();
}

void GeneralModel::setZoomArray(const QVariantList &value)
{
    m_zoomArray = value;
    emit zoomArrayChanged();
}

void GeneralModel::setCloudProjects(const QVariantList &value)
{
    m_cloudProjects = value;
    emit cloudProjectsChanged();
}

// Neither this nor the search string reorders or filters m_cloudProjects; that is left to whoever
// listens to the signals.
void GeneralModel::setCloudListSortType(const QString &value)
{
    m_cloudListSortType = value;
    emit cloudListSortTypeChanged();
}

void GeneralModel::setCloudListSearchString(const QString &value)
{
    m_cloudListSearchString = value;
    emit cloudListSearchStringChanged();
}

// A null pointer is accepted as a way to clear the value, and the signal is sent for that too.
void GeneralModel::setPasteSource(const std::shared_ptr<OVSource> &value)
{
    m_pasteSource = value;
    emit pasteSourceChanged();
}

void GeneralModel::setWillAddTransitionInfo(const QVariantMap &value)
{
    m_willAddTransitionInfo = value;
    emit willAddTransitionInfoChanged();
}

// Emits the Qt signal only; kOpenAnnotationTypeChangeNotification is not posted here.
void GeneralModel::setOpenAnnotationType(const QString &value)
{
    m_openAnnotationType = value;
    emit openAnnotationTypeChanged();
}

void GeneralModel::setIsPressedShift(bool value)
{
    m_isPressedShift = value;
    emit isPressedShiftChanged();
}

void GeneralModel::setIsSourceMoveTrack(bool value)
{
    m_isSourceMoveTrack = value;
    emit isSourceMoveTrackChanged();
}

void GeneralModel::setIsUnVerification(bool value)
{
    m_isUnVerification = value;
    emit isUnVerificationChanged();
}

void GeneralModel::setIsExistApp(bool value)
{
    m_isExistApp = value;
    emit isExistAppChanged();
}

void GeneralModel::setIsEditText(bool value)
{
    m_isEditText = value;
    emit isEditTextChanged();
}

// The signal tells of a new parameter object being set; a change made inside the same object does
// not pass through here.
void GeneralModel::setSourceParameter(const std::shared_ptr<OVSourceParameter> &value)
{
    m_sourceParameter = value;
    emit sourceParameterChanged();
}
