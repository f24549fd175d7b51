#pragma once
// One entry of the look picker, the record a look cell shows and posts with
// "selectedItem": the look's name (its title's key), the look type written
// to the clip's parameters, whether it is the look in force, the clip the
// thumbnails show, the starting picture and the picker it belongs to.
// Entry i has type i up to 5 and i + 1 from 6 on, so type 6 is never
// offered. Plain data; main thread.

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

class FilterListView;
class OVSource;

struct LookEntry {
    static constexpr int kCount = 20;

    QString name;
    qint32 type = 0;
    bool isHighlight = false;
    std::shared_ptr<OVSource> source;
    QImage image;
    const FilterListView *delegate = nullptr;

    bool operator==(const LookEntry &other) const = default;

    // The look type of entry `index` (0 to kCount - 1).
    static qint32 typeAtIndex(int index) { return index <= 5 ? index : index + 1; }
    // The twenty entries for the clip and the picture; each is highlighted
    // when the clip's parameters have isSupportFilter and its filterType.
    static QList<LookEntry> entries(const std::shared_ptr<OVSource> &source, const QImage &image,
                                    const FilterListView *delegate);
};

Q_DECLARE_METATYPE(LookEntry)
