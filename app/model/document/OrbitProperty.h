#pragma once
// One video track of a project: whether it is hidden and the transitions
// on it, in the order they were added. The document's track list owns the
// tracks (shared_ptr); a track owns its transitions. Main thread only.

#include "app/model/document/OrbitTransition.h"

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>
#include <vector>

class OrbitProperty {
public:
    using TransitionList = std::vector<std::shared_ptr<OrbitTransition>>;

    // A visible track without transitions.
    OrbitProperty() = default;
    // From a track dictionary ("isInvisible", "transitions").
    explicit OrbitProperty(const QVariantMap &info);

    // The track dictionary, transitions in list order.
    QVariantMap orbitInfo() const;

    // The slots the transition occupies: {"index": position, "location": 1
    // or 2}. A transition with two positions takes the tail of the earlier
    // and the head of the later clip.
    static QVariantList transitionLocation(const OrbitTransition &transition);

    // Refuses a head transition of an only-last type and any transition
    // that shares a slot with one already on the track.
    bool isAllowAddTranstion(const OrbitTransition &transition) const;
    // Appends the transition when allowed; returns whether it did.
    bool addTransition(const std::shared_ptr<OrbitTransition> &transition);

    bool isInvisible() const { return m_isInvisible; }
    void setIsInvisible(bool invisible) { m_isInvisible = invisible; }
    const TransitionList &transitionInfo() const { return m_transitionInfo; }

private:
    // The list of a track in a project changes only through the document's
    // operations, so that the undo and notification paths see every change.
    friend class VideoDataManager;
    void appendTransition(const std::shared_ptr<OrbitTransition> &transition)
    {
        m_transitionInfo.push_back(transition);
    }
    void removeTransition(const std::shared_ptr<OrbitTransition> &transition)
    {
        std::erase(m_transitionInfo, transition);
    }

    bool m_isInvisible = false;
    TransitionList m_transitionInfo;
};
