/*
 * Reads a text source into a TextLook twice, first with a new source's defaults and then after its
 * parameters were changed.
 */
#include "app/annotations/text/TextLook.h"

#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "platform/foundation/TextFontLookup.h"

#include <gtest/gtest.h>

namespace {

TEST(TextLook, ReadsTheSourcesTextAndStyle)
{
    const auto source = OVTextSource::init();
    source->setText(QStringLiteral("Hello"));
    // A new text: "Helvetica" 18, white on no field, a red outline of 0.
    TextLook look = textLookOfSource(*source);
    EXPECT_EQ(look.text, QStringLiteral("Hello"));
    EXPECT_DOUBLE_EQ(look.size, 18);
    EXPECT_EQ(look.textColor, QColor(Qt::white));
    EXPECT_EQ(look.outlineColor, QColor(Qt::red));
    // An invalid colour stands for no field at all, which differs from a valid, fully transparent
    // one.
    EXPECT_FALSE(look.fieldColor.isValid());
    EXPECT_EQ(look.thickness, 0);
    EXPECT_EQ(look.alignment, 0);
    EXPECT_EQ(look.textOpacity, 1);
    // The face name found again is the same face.
    const std::optional<QFont> font = platform::TextFontLookup::fontWithName(look.fontName, look.size);
    // The test must stop here when no font is found, because the next line dereferences the
    // optional.
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->family(), platform::TextFontLookup::defaultFont().family());

    OVSourceParameter *parameter = source->parameter();
    parameter->setThickness(7);
    parameter->setTextAligment(2);
    parameter->setTextAttributed(1);
    parameter->setTextOpacity(0.25);
    parameter->setFieldColor(QColor(1, 2, 3, 4));
    // The look is read again, since the one taken before the setters still holds the defaults.
    // 0.25 is exact in binary, so the opacity can be compared without a tolerance.
    look = textLookOfSource(*source);
    EXPECT_EQ(look.thickness, 7);
    EXPECT_EQ(look.alignment, 2);
    EXPECT_EQ(look.textAttributed, 1);
    EXPECT_EQ(look.textOpacity, 0.25);
    EXPECT_EQ(look.fieldColor, QColor(1, 2, 3, 4));
}

} // namespace
