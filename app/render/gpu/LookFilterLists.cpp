/*
 * Turns a look type or a clip's adjustments into an ordered list of new filter stages, which the
 * caller joins into a chain. Looks are made of stock filters with fixed values, followed in most
 * cases by shaders loaded by name through withShaders, or of a single lookup stage. A look is made
 * whole or not at all, while an alpha crop that cannot be made is dropped alone. No state is kept
 * here, so each call gives stages of its own.
 */
#include "app/render/gpu/LookFilterLists.h"

#include "app/render/gpu/ClipAdjustments.h"
#include "app/render/gpu/LookCatalog.h"
#include "app/render/gpu/LookResources.h"
#include "app/render/gpu/PixovaFilterAlphaCrop.h"
#include "app/render/gpu/PixovaLookupLook.h"

#include "platform/gpu/PixovaGaussianBlurFilter.h"
#include "platform/gpu/filters/PixovaBrightnessFilter.h"
#include "platform/gpu/filters/PixovaContrastFilter.h"
#include "platform/gpu/filters/PixovaCropFilter.h"
#include "platform/gpu/filters/PixovaExposureFilter.h"
#include "platform/gpu/filters/PixovaGrayscaleFilter.h"
#include "platform/gpu/filters/PixovaHSBFilter.h"
#include "platform/gpu/filters/PixovaHueFilter.h"
#include "platform/gpu/filters/PixovaSaturationFilter.h"

#include <optional>

using namespace platform::gpu;

namespace {

// Passed by name to adjustmentFilters' add as well, so a filter is made only once its value is
// known to be wanted.
template <typename Filter> std::shared_ptr<Filter> valued(double value)
{
    auto filter = std::make_shared<Filter>();
    filter->setValue(float(value));
    return filter;
}

// The divisor is a double, as integer division would give 0 for levels below 255. Level 80 becomes
// about 0.314.
auto brightness255(int level) { return valued<PixovaBrightnessFilter>(level / 255.0); }
auto contrast255(int level) { return valued<PixovaContrastFilter>(level / 255.0); }

std::shared_ptr<PixovaHSBFilter> hsbSaturation(double saturation)
{
    auto hsb = std::make_shared<PixovaHSBFilter>();
    hsb->adjustSaturation(saturation);
    return hsb;
}

// The shader filters of a look, in order; nothing when one is missing.
std::optional<LookStages> shaderFilters(std::initializer_list<const char *> names)
{
    LookStages stages;
    for (const char *name : names) {
        const QString source = LookResources::fragmentShader(QString::fromLatin1(name));
        // One missing shader gives up the whole list, including shaders already loaded.
        if (source.isNull()) return std::nullopt;
        stages.emplace_back(std::make_shared<PixovaFilter>(source));
    }
    return stages;
}

// Appends the shaders after the given stages. If one is missing the stages are dropped too:
// without "Shader82", type 8 loses its brightness, contrast and HSB filters and "Shader81" as
// well.
LookStages withShaders(LookStages stages, std::initializer_list<const char *> names)
{
    const std::optional<LookStages> shaders = shaderFilters(names);
    if (!shaders) return {};
    stages.insert(stages.end(), shaders->begin(), shaders->end());
    return stages;
}

} // namespace

LookStages LookFilterLists::lookFilters(int type)
{
    switch (type) {
    case 1:
        return withShaders({}, {"Shader1"});
    case 2:
        return withShaders({contrast255(230), brightness255(80)}, {"Shader2"});
    case 3:
        return {std::make_shared<PixovaGrayscaleFilter>(), brightness255(50), contrast255(250)};
    case 4:
        return withShaders({std::make_shared<PixovaGrayscaleFilter>(), brightness255(60), contrast255(180), hsbSaturation(1.2)},
                           {"Shader4"});
    case 5:
        return withShaders({brightness255(5), contrast255(250), hsbSaturation(1.5)}, {"Shader5"});
    case 7:
        return withShaders({brightness255(60), contrast255(240), hsbSaturation(1.4)}, {"Shader7"});
    case 8: {
        // The three adjustments share one HSB filter and so take one stage; they are applied in
        // the order of these calls.
        auto hsb = std::make_shared<PixovaHSBFilter>();
        hsb->rotateHue(-20.0);
        hsb->adjustSaturation(1.2);
        hsb->adjustBrightness(0.95);
        return withShaders({brightness255(40), contrast255(230), hsb}, {"Shader81", "Shader82"});
    }
    case 9: {
        auto blur = std::make_shared<PixovaGaussianBlurFilter>();
        blur->setBlurRadiusInPixels(2.0);
        return {blur};
    }
    case 10:
        return withShaders({hsbSaturation(1.7)}, {"Shader10"});
    default:
        break;
    }
    // Types without a case above arrive here: 0, 6, -1 and 21 get no filters, 11 to 20 go on to
    // the lookup.
    if (type < LookCatalog::kFirstLookupType || type > LookCatalog::kLastType) return {};
    auto look = PixovaLookupLook::create(LookCatalog::lookupPicture(type));
    if (!look) return {};
    return {look};
}

LookStages LookFilterLists::clipFilters(const ClipAdjustments &adjustments)
{
    // The pass-through makes sure the list has a stage even when no group applies and there is no
    // crop.
    LookStages stages{std::make_shared<PixovaFilter>()};
    // With false, a group that applies gets all its filters, even at neutral values.
    const LookStages adjusting = adjustmentFilters(adjustments, false);
    stages.insert(stages.end(), adjusting.begin(), adjusting.end());
    return stages;
}

LookStages LookFilterLists::adjustmentFilters(const ClipAdjustments &adjustments, bool leaveOutNeutral)
{
    LookStages stages;
    const auto add = [&stages, leaveOutNeutral](double value, double neutral, auto make) {
        // The comparison is exact: with leaveOutNeutral, a saturation of 1.0 adds nothing, while
        // 0.999 adds a filter.
        if (!leaveOutNeutral || value != neutral) stages.emplace_back(make(value));
    };
    if (adjustments.hueGroup) {
        add(adjustments.hue, 0.0, valued<PixovaHueFilter>);
        add(adjustments.saturation, 1.0, valued<PixovaSaturationFilter>);
        add(adjustments.exposure, 0.0, valued<PixovaExposureFilter>);
    }
    if (adjustments.brightnessGroup) {
        add(adjustments.brightness, 0.0, valued<PixovaBrightnessFilter>);
        add(adjustments.contrast, 1.0, valued<PixovaContrastFilter>);
    }
    // Type 2 uses the stock crop filter, type 1 the alpha crop, and other values add no crop.
    // leaveOutNeutral is not consulted here, so a crop covering the whole frame still adds its
    // stage.
    if (adjustments.cropType == 2) {
        stages.emplace_back(std::make_shared<PixovaCropFilter>(adjustments.cropRect));
    } else if (adjustments.cropType == 1) {
        // When the crop's shader is missing, the adjustments made above are still returned.
        if (auto crop = PixovaFilterAlphaCrop::create()) {
            crop->setCropRect(adjustments.cropRect);
            stages.emplace_back(crop);
        }
    }
    return stages;
}

// Head and tail are separate lists because the clip's adjustments run between them. Level 50 is
// about 0.196.
LookStages LookFilterLists::shadowLookHead() { return {brightness255(50)}; }

// Can come back empty while the head still has its stage, so the caller has to look at this list
// to learn that the look cannot be made.
LookStages LookFilterLists::shadowLookTail() { return withShaders({contrast255(210), hsbSaturation(1.3)}, {"Shader6"}); }
