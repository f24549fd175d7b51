/*
 * Converts a track to and from its dictionary and decides whether a transition may join it. For
 * that decision each transition is reduced to slots, a clip position paired with head or tail, and
 * one that needs a taken slot is refused. addTransition() runs this check before appending; the
 * constructor appends stored transitions without it.
 */
#include "app/model/document/OrbitProperty.h"

#include "app/model/document/TransitionTypes.h"
#include "app/model/sources/StoredValue.h"

namespace {
const QString kIsInvisible = QStringLiteral("isInvisible");
const QString kTransitions = QStringLiteral("transitions");
const QString kIndex = QStringLiteral("index");
const QString kLocation = QStringLiteral("location");
} // namespace

OrbitProperty::OrbitProperty(const QVariantMap &info)
    : m_isInvisible(StoredValue::boolValue(info.value(kIsInvisible)))
{
    const QVariantList transitions = info.value(kTransitions).toList();
    for (const QVariant &entry : transitions)
        m_transitionInfo.push_back(std::make_shared<OrbitTransition>(entry.toMap()));
}

QVariantMap OrbitProperty::orbitInfo() const
{
    QVariantList transitions;
    for (const auto &transition : m_transitionInfo)
        transitions.append(transition->transitionInfo());
    QVariantMap info;
    info.insert(kIsInvisible, m_isInvisible);
    info.insert(kTransitions, transitions);
    return info;
}

QVariantList OrbitProperty::transitionLocation(const OrbitTransition &transition)
{
    const auto &indexs = transition.materialIndexs();
    auto slot = [](int64_t index, int32_t location) {
        return QVariantMap{{kIndex, QVariant::fromValue<qint64>(index)},
                           {kLocation, QVariant::fromValue<qint64>(location)}};
    };
    // Positions 3 and 4 give the tail of 3 and the head of 4, so this transition collides with a
    // tail transition on 3 or a head transition on 4. The transition's own location is not
    // consulted.
    if (indexs.size() == 2)
        return {slot(indexs.at(0), OrbitTransition::Tail), slot(indexs.at(1), OrbitTransition::Head)};
    if (indexs.isEmpty())
        return {};
    // With one position, or more than two, only the first counts, paired with the transition's own
    // location.
    return {slot(indexs.at(0), transition.location())};
}

bool OrbitProperty::isAllowAddTranstion(const OrbitTransition &transition) const
{
    if (transition.location() == OrbitTransition::Head
        && TransitionTypes::isOnlyLastTransition(transition.transitionType()))
        return false;
    const QVariantList wanted = transitionLocation(transition);
    // Position and location must both match for a collision, so one clip can carry a head and a
    // tail transition. A transition without positions has no slots and never collides.
    for (const auto &existing : m_transitionInfo) {
        for (const QVariant &taken : transitionLocation(*existing)) {
            const QVariantMap t = taken.toMap();
            for (const QVariant &slot : wanted) {
                const QVariantMap s = slot.toMap();
                if (t.value(kIndex).toLongLong() == s.value(kIndex).toLongLong()
                    && t.value(kLocation).toLongLong() == s.value(kLocation).toLongLong())
                    return false;
            }
        }
    }
    return true;
}

bool OrbitProperty::addTransition(const std::shared_ptr<OrbitTransition> &transition)
{
    if (!transition || !isAllowAddTranstion(*transition))
        return false;
    m_transitionInfo.push_back(transition);
    return true;
}
