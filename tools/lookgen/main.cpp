// Writes the lookup pictures of the ten lookup looks, an identity table (for
// tests) and the "shadowMask" overlay of the type-6 look into "looks/" of the
// resources folder. With --check it compares the committed pictures, pixel by
// pixel, with what it would write.
//
// A lookup table is 512 by 512: 8 by 8 tiles of 64 by 64. Tile n (column
// n mod 8, row n / 8) holds blue = n / 63; inside a tile the texel (x, y)
// holds red = x / 63 and green = y / 63. Each texel is the look's colour
// curve applied to that input colour.

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Colour = std::array<double, 3>;
using Curve = std::function<Colour(Colour)>;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double luminance(const Colour &c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }
// Saturation s about the luminance: 0 grey, 1 unchanged.
Colour saturate(const Colour &c, double s)
{
    const double l = luminance(c);
    return {l + (c[0] - l) * s, l + (c[1] - l) * s, l + (c[2] - l) * s};
}
// A smooth S-curve of strength k (0 none) around mid grey.
double sCurve(double v, double k)
{
    const double smooth = v * v * (3.0 - 2.0 * v);
    return v + (smooth - v) * k;
}
// Lifted blacks and lowered whites: v -> black + v (white - black).
double fade(double v, double black, double white) { return black + v * (white - black); }
// Shadows pulled toward one colour and highlights toward another (split toning).
Colour splitTone(const Colour &c, const Colour &shadow, const Colour &highlight, double amount)
{
    const double l = luminance(c);
    Colour out;
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] + amount * ((1.0 - l) * (shadow[i] - 0.5) + l * (highlight[i] - 0.5));
    return out;
}
Colour perChannel(const Colour &c, const std::function<double(double, int)> &f) { return {f(c[0], 0), f(c[1], 1), f(c[2], 2)}; }

struct Look {
    const char *fileName;
    Curve curve;
};

// Each look's colour curve, named after what a user sees.
const std::vector<Look> &looks()
{
    static const std::vector<Look> table = {
        {"lookup_Identity.png", [](Colour c) { return c; }},
        // Licorice: deep, contrasty and half desaturated.
        {"lookup_Licorice.png", [](Colour c) {
             return perChannel(saturate(c, 0.5), [](double v, int) { return sCurve(v, 0.8) * 0.95; });
         }},
        // Basalt: cool slate grey, with blue shadows.
        {"lookup_Basalt.png", [](Colour c) {
             return splitTone(saturate(c, 0.35), {0.35, 0.45, 0.65}, {0.5, 0.5, 0.55}, 0.3);
         }},
        // Malachite: green cast, lifted greens, darker reds.
        {"lookup_Malachite.png", [](Colour c) {
             return Colour{c[0] * 0.85, fade(c[1], 0.06, 1.0), c[2] * 0.9 + 0.03};
         }},
        // Satie: soft pastel, faded blacks and a pink hint.
        {"lookup_Gymnopedies.png", [](Colour c) {
             const Colour s = saturate(c, 0.65);
             return Colour{fade(s[0], 0.14, 0.98), fade(s[1], 0.1, 0.94), fade(s[2], 0.12, 0.95)};
         }},
        // Creek: teal shadows, warm highlights.
        {"lookup_Creek.png", [](Colour c) {
             return splitTone(perChannel(c, [](double v, int) { return sCurve(v, 0.3); }), {0.2, 0.55, 0.6},
                              {0.75, 0.55, 0.35}, 0.35);
         }},
        // Kyoto: warm magenta highlights over a faded base.
        {"lookup_Kyoto.png", [](Colour c) {
             const Colour t = splitTone(c, {0.45, 0.45, 0.55}, {0.7, 0.45, 0.6}, 0.3);
             return perChannel(t, [](double v, int) { return fade(v, 0.06, 0.97); });
         }},
        // Blue Velvet: deep blue cast, darker mids.
        {"lookup_BlueVelvet.png", [](Colour c) {
             return Colour{std::pow(c[0], 1.25) * 0.85, std::pow(c[1], 1.15) * 0.92, fade(c[2], 0.1, 1.0)};
         }},
        // Velde: warm golden painting, soft contrast.
        {"lookup_Velde.png", [](Colour c) {
             const Colour s = saturate(c, 0.85);
             return Colour{fade(std::pow(s[0], 0.85), 0.04, 1.0), std::pow(s[1], 0.95), s[2] * 0.75};
         }},
        // Rosewood: red-brown, sepia-like warmth.
        {"lookup_Rosewood.png", [](Colour c) {
             const double l = luminance(c);
             const Colour sepia{l * 1.07 + 0.05, l * 0.82 + 0.02, l * 0.7};
             return Colour{c[0] * 0.4 + sepia[0] * 0.6, c[1] * 0.4 + sepia[1] * 0.6, c[2] * 0.4 + sepia[2] * 0.6};
         }},
        // Thames: muted, cold grey-blue, low contrast.
        {"lookup_Thames.png", [](Colour c) {
             const Colour s = saturate(c, 0.45);
             return Colour{fade(s[0], 0.08, 0.88), fade(s[1], 0.1, 0.92), fade(s[2], 0.14, 0.97)};
         }},
    };
    return table;
}

int toByte(double v) { return int(std::lround(clamp01(v) * 255.0)); }

QImage lookupTable(const Curve &curve)
{
    QImage image(512, 512, QImage::Format_RGBA8888);
    for (int y = 0; y < 512; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < 512; ++x) {
            const int tile = (y / 64) * 8 + x / 64;
            const Colour out = curve({(x % 64) / 63.0, (y % 64) / 63.0, tile / 63.0});
            row[x * 4 + 0] = uchar(toByte(out[0]));
            row[x * 4 + 1] = uchar(toByte(out[1]));
            row[x * 4 + 2] = uchar(toByte(out[2]));
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

// The type-6 overlay: black, transparent in the middle and darkening toward
// the corners (alpha = 0.75 smoothstep(0.45, 1.0, distance from the centre /
// half diagonal)).
QImage shadowMask()
{
    const int side = 256;
    QImage image(side, side, QImage::Format_RGBA8888_Premultiplied);
    const double centre = (side - 1) / 2.0;
    const double halfDiagonal = std::sqrt(2.0) * side / 2.0;
    for (int y = 0; y < side; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - centre, y - centre) / halfDiagonal;
            const double t = clamp01((d - 0.45) / 0.55);
            row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 0;
            row[x * 4 + 3] = uchar(toByte(0.75 * t * t * (3.0 - 2.0 * t)));
        }
    }
    return image;
}

std::vector<std::pair<QString, QImage>> pictures()
{
    std::vector<std::pair<QString, QImage>> out;
    for (const Look &look : looks()) out.emplace_back(QString::fromLatin1(look.fileName), lookupTable(look.curve));
    out.emplace_back(QStringLiteral("shadowMask.png"), shadowMask());
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool check = args.value(0) == QLatin1String("--check");
    const QString resources = check ? args.value(1) : args.value(0);
    if (resources.isEmpty()) {
        std::fprintf(stderr, "usage: lookgen [--check] <resources folder>\n");
        return 2;
    }
    const QDir folder(resources + QStringLiteral("/looks"));
    if (!check && !QDir().mkpath(folder.path())) return 1;
    int failures = 0;
    for (const auto &[name, picture] : pictures()) {
        const QString path = folder.filePath(name);
        if (check) {
            const QImage committed = QImage(path).convertToFormat(picture.format());
            if (committed != picture) {
                std::fprintf(stderr, "%s differs from the generated picture\n", qPrintable(path));
                ++failures;
            }
        } else if (!picture.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
