/*
 * Decides which transition each of two overlapping views runs and how far along it is, from the
 * clips present, the requested type and the progress. The pre functions answer for the outgoing
 * view and the next functions for the incoming one. A view's type and progress then go together
 * through isActive, on which the drawing rules and the shader value rest.
 */
#include "app/render/gpu/TransitionRules.h"

#include <cmath>

namespace {

bool isBlurType(quint64 type) { return type == 7 || type == 8 || type == 9; }

} // namespace

bool TransitionRules::isOneClipTransition(quint32 type)
{
    return type == 1 || type == 2 || type == 7 || type == 8 || type == 9 || type == 10;
}

bool TransitionRules::isTwoClipTransition(quint32 type) { return type == 4 || type == 5 || type == 6 || type == 11; }

int TransitionRules::preTransitionType(bool hasOutgoing, bool hasIncoming, int type, double progress)
{
    const auto n = quint32(type);
    // Written as a negation so that NaN, which fails every comparison, also ends the transition. A
    // type of -1 has become 4294967295 and fails the upper bound.
    if (!(progress < 1) || n > 11) return 0;
    if (isOneClipTransition(n) || n == 3) return hasOutgoing ? int(n) : 0;
    if (isTwoClipTransition(n)) return hasOutgoing && hasIncoming ? int(n) : 0;
    return 0;
}

int TransitionRules::nextTransitionType(bool, bool hasIncoming, int type, double progress)
{
    const auto n = quint32(type);
    if (!(progress < 1) || n > 10) return 0;
    if (isOneClipTransition(n) || n == 3) return hasIncoming ? int(n) : 0;
    return 0;
}

double TransitionRules::preAspect(bool hasOutgoing, bool, int type, double progress)
{
    const auto n = quint32(type);
    // Two-clip types are not checked for an incoming clip here: without one preTransitionType
    // gives 0, and isActive is false for type 0 whatever the progress.
    return progress < 1 && n >= 1 && n <= 11 && hasOutgoing ? progress : 1.0;
}

double TransitionRules::nextAspect(bool hasOutgoing, bool hasIncoming, int type, double progress)
{
    const auto n = quint32(type);
    if (!(progress < 1) || n > 10) return 1.0;
    if (isOneClipTransition(n)) return hasIncoming ? progress : 1.0;
    // Under a fading outgoing view the incoming one is drawn whole (weight
    // 1 - 0), which makes the pair a plain dissolve.
    if (n == 3 && hasIncoming) return hasOutgoing ? 0.0 : progress;
    return 1.0;
}

bool TransitionRules::isActive(quint64 type, double aspect) { return type != 0 && std::abs(aspect) < 1; }

bool TransitionRules::drawsAsDisplay(quint64 type, double aspect)
{
    return !isActive(type, aspect) || (type == 3 && aspectValue(type, aspect) == 0.0f);
}

std::optional<float> TransitionRules::displayWeight(quint64 type, double aspect)
{
    if (drawsAsDisplay(type, aspect)) return 1.0f;
    // A weight above 1 brightens each channel on its own (clamped), which
    // no opacity can give.
    const float weight = 1.0f - aspectValue(type, aspect);
    // Progress 0.25 gives weight 0.75. A progress of -0.5 is still active but gives 1.5, so there
    // is no weight.
    if (type == 3 && weight >= 0.0f && weight <= 1.0f) return weight;
    return std::nullopt;
}

float TransitionRules::aspectValue(quint64 type, double aspect)
{
    // Progress 0.5 gives 7 squared, 49; progress 0.2 gives about 7.84, which aspectCount cuts to
    // 7.
    if (isActive(type, aspect) && isBlurType(type)) return float(std::pow(aspect * 14.0, 2.0));
    return float(aspect);
}

int TransitionRules::aspectCount(float aspectValue) { return int(aspectValue); }
