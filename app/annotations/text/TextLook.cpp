/*
 * Copies a text source's content and style into a plain value that can be compared to detect
 * changes.
 */
#include "app/annotations/text/TextLook.h"

#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "platform/foundation/TextFontLookup.h"

TextLook textLookOfSource(const OVTextSource &source)
{
    TextLook look;
    look.text = source.text();
    const OVSourceParameter *parameter = source.parameter();
    // Without a parameter record the text keeps the default style of `TextLook`.
    if (!parameter)
        return look;
    const QFont font = parameter->textFontIfSet().value_or(platform::TextFontLookup::defaultFont());
    // Name and size come from the same font, so an unset font brings the default's size too.
    look.fontName = platform::TextFontLookup::faceNameOfFont(font);
    look.size = font.pointSizeF();
    look.textColor = parameter->textColor();
    look.outlineColor = parameter->outlineColor();
    look.fieldColor = parameter->fieldColor();
    look.thickness = parameter->thickness();
    // The numbers must stay those the renderer's alignment switch reads.
    look.alignment = int(parameter->textAligment());
    look.textAttributed = int(parameter->textAttributed());
    look.textOpacity = parameter->textOpacity();
    return look;
}
