/*
 * Builds the ready-made text source that the tests start from and provides the folder for their
 * screenshots.
 */
#include "tests/annotations-textitem/TextSourceFixture.h"

#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "platform/foundation/TextFontLookup.h"

#include <QtCore/QDir>

// Every call makes a new source and record, so changes to one do not reach another. No field
// colour is set, which the panel tests rely on.
std::shared_ptr<OVTextSource> makeTextSource(const QString &text, int style, const QRectF &baseFrame, double size)
{
    auto source = OVTextSource::init();
    auto parameter = OVSourceParameter::init();
    QFont font = platform::TextFontLookup::defaultFont();
    font.setPointSizeF(size);
    parameter->setTextFont(font);
    parameter->setTextColor(Qt::white);
    parameter->setOutlineColor(Qt::red);
    parameter->setThickness(6);
    parameter->setTextOpacity(1);
    parameter->setIsSupportAnimationText(true);
    source->setParameter(parameter);
    source->setText(text);
    source->setAnimationTextType(style);
    source->setBaseFrame(baseFrame);
    source->setStartTime(0);
    source->setDuration(2);
    return source;
}

QString screenshotFolder()
{
    const QString folder = QDir::temp().filePath(QStringLiteral("quiblet-text-screenshots"));
    // mkpath() also succeeds when the folder already exists, so repeated calls are fine.
    QDir().mkpath(folder);
    return folder;
}
