#version 150 core
// Transition type 0: none; the frame as it is (the display shader).
// Every transition shader places the frame the same way: zoomed by
// scalAspect, offset by centerAspect, transparent outside it.
uniform sampler2D inputImageTexture;
uniform vec2 coordSize;
uniform float aspectValue;
uniform int aspectCount;
uniform float blurRadius;
uniform float interfaceOrientation;
uniform vec4 bgColor;
uniform vec2 scal;
uniform vec2 centerAspect;
uniform vec2 scalAspect;
uniform int rotateImage;
uniform int isProcessImage;

in vec2 textureCoordinate;
out vec4 fragColor;

const float PI = 3.14159265358979323846264338327950288;

// The zoomed frame size (s2) and the size as laid in the view (s: s.y is
// the frame's width, s.x its height, as fractions of the view).
vec2 zoomedScale()
{
    return vec2(scal.x * scalAspect.y, scal.y * scalAspect.x);
}

vec2 frameScale()
{
    vec2 s2 = zoomedScale();
    return rotateImage == 1 ? s2.yx : s2;
}

// Where the fragment samples the frame; orientation code 4 turns it by 180 degrees.
vec2 frameCoordinate(vec2 s)
{
    vec2 u = vec2((textureCoordinate.x - centerAspect.x) / s.y,
                  (textureCoordinate.y - (centerAspect.y + 1.0 - s.x)) / s.x);
    return interfaceOrientation == 4.0 ? vec2(1.0) - u : u;
}

bool insideFrame(vec2 p, vec2 s)
{
    return !(p.x < centerAspect.x || p.x > centerAspect.x + s.y || p.y > s.x - centerAspect.y || p.y < -centerAspect.y);
}

// The frame's colour at this fragment (premultiplied); outside the frame
// the background colour, premultiplied as well.
vec4 frameColor()
{
    vec2 s = frameScale();
    if (!insideFrame(gl_FragCoord.xy / coordSize, s)) return vec4(bgColor.rgb * bgColor.a, bgColor.a);
    return texture(inputImageTexture, frameCoordinate(s));
}

// Colour is premultiplied, so weakening a frame scales all four channels.
vec4 weighted(vec4 color, float weight)
{
    return color * weight;
}

#ifdef LOOKUP_TABLE
// The clip's lookup look, drawn in this pass instead of one of its own: the
// same mapping as Lookup.fsh, through the table bound as lookupTable.
uniform sampler2D lookupTable;
uniform float lookupIntensity;

vec2 tilePosition(float tile, vec3 colour)
{
    vec2 quad = vec2(tile - 8.0 * floor(tile / 8.0), floor(tile / 8.0));
    return quad * 0.125 + vec2(0.5 / 512.0) + (0.125 - 1.0 / 512.0) * colour.rg;
}

vec4 lookedUp(vec4 c)
{
    vec3 u = c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0);
    float blue = u.b * 63.0;
    vec4 low = texture(lookupTable, tilePosition(floor(blue), u));
    vec4 high = texture(lookupTable, tilePosition(ceil(blue), u));
    vec3 mapped = mix(low.rgb, high.rgb, fract(blue));
    return vec4(mix(u, mapped, lookupIntensity) * c.a, c.a);
}
#endif

void main()
{
#ifdef LOOKUP_TABLE
    fragColor = lookedUp(frameColor());
#else
    fragColor = weighted(frameColor(), 1.0);
#endif
}
