/*
 * Draws a frame's camera passes and UI into an offscreen framebuffer, which can then be read back
 * or copied to the window. Create needs a current GL context, and Draw must have run once before
 * ReadPixels or Present do anything. Within Draw, each pass clears its part of the picture, then
 * draws background, sky, meshes, outlines and particles, and the UI goes over all of it. Meshes
 * and textures are uploaded on first use, stamped with the frame number and dropped when long
 * unused. The draw methods share GL state, so each relies on what the one before leaves set.
 */
#include "platform/gl/GlBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "engine/log/Log.h"

namespace platform {

namespace {

// The attribute locations here must match BindVertexLayout. Normals have a matrix of their own,
// and the fragment shader normalises them again because interpolation shortens them.
constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uWorld;
uniform mat4 uViewProjection;
uniform mat3 uNormalWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * (uWorld * vec4(aPosition, 1.0));
    vNormal = uNormalWorld * aNormal;
    vUv = aUv;
    vColor = aColor;
}
)";

// The light direction points away from the light, hence the minus: a normal of (0,1,0) under a
// direction of (0,-1,0) gives diffuse 1. Back faces turn their normal round, so a double-sided
// item is lit on both sides. Emission is added after the lighting, so it shows even where no light
// falls, and it leaves alpha alone.
constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * vColor * uColor;
    vec3 rgb = base.rgb;
    if (uLit != 0) {
        vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        rgb = base.rgb * (uAmbient + uLightColor * diffuse);
    }
    fragColor = vec4(rgb + uEmission, base.a);
}
)";

// Screen-pixel triangles (origin top left): camera backgrounds and the UI.
constexpr const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// The texture and the vertex colour are multiplied, so the 1x1 white texture gives plain coloured
// triangles without a second shader.
constexpr const char* kFlatFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Init sets the attributes at floats 0 (position), 2 (texture point) and 4 (colour); padding or
// another field would shift them.
static_assert(sizeof(engine::UiVertex) == 8 * sizeof(float), "UI vertices are uploaded as they are");

// Returns 0 on failure, which GL never uses as a shader name, and puts the compiler's log, cut to
// 1023 characters, into `error`. The failed shader is deleted here, so the caller has nothing to
// free.
unsigned Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("a shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns the program, owned by the caller, or 0 with `error` filled. Each way out frees the
// shaders made so far.
unsigned Link(const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion; GL frees them together with the program, so
    // this is right whether the link worked or not.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("a shader program does not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The sky behind everything: a full-viewport triangle whose pixels look up a panorama by direction.
constexpr const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
out vec2 vNdc;
void main() {
    vNdc = aPosition;
    gl_Position = vec4(aPosition, 1.0, 1.0);
}
)";

// The pixel is carried back to the far plane to get its direction. In the panorama, +z falls at u
// 0.5 and +x at 0.75, while straight up is v 0 and the horizon v 0.5. The clamp keeps rounding
// from pushing acos out of its range. Without a picture the tint holds up to the horizon and
// darkens to 35% overhead: at d.y 0.5 it is 0.675 of the tint.
constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;  // of the view's rotation alone
uniform vec4 uTint;
uniform int uTextured;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(far.xyz / far.w);
    if (uTextured != 0) {
        float u = atan(d.x, d.z) / 6.28318530718 + 0.5;
        float v = acos(clamp(d.y, -1.0, 1.0)) / 3.14159265359;
        fragColor = vec4(texture(uTexture, vec2(u, v)).rgb * uTint.rgb, 1.0);
    } else {
        fragColor = vec4(mix(uTint.rgb, uTint.rgb * 0.35, clamp(d.y, 0.0, 1.0)), 1.0);
    }
}
)";

// An outline: the mesh again, each vertex pushed out from the object's centre by a number of pixels on
// the screen, drawn only where the mesh itself is not (the stencil).
constexpr const char* kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uWorld;
uniform mat4 uViewProjection;
uniform vec2 uViewport;
uniform float uWidth;
void main() {
    vec4 clip = uViewProjection * (uWorld * vec4(aPosition, 1.0));
    vec4 centre = uViewProjection * (uWorld * vec4(0.0, 0.0, 0.0, 1.0));
    vec2 out2 = clip.xy / clip.w - centre.xy / max(centre.w, 1e-6);
    float len = length(out2 * uViewport);
    vec2 dir = len > 1e-4 ? out2 * uViewport / len : vec2(0.0);
    clip.xy += dir * uWidth * 2.0 / uViewport * clip.w;
    gl_Position = clip;
}
)";

constexpr const char* kOutlineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Takes a rectangle in pixels from the top left. The scissor is set along with the viewport
// because glClear obeys only the scissor, and a pass must not clear its neighbours.
void SetViewport(const engine::UiRect& r, int screenHeight) {
    // GL counts rows from the bottom.
    int x = int(r.x + 0.5f), w = int(r.width + 0.5f), h = int(r.height + 0.5f);
    // With a screen 600 high, a rectangle at y 0 of height 200 starts at GL row 400.
    int y = screenHeight - int(r.y + 0.5f) - h;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
}

// The one vertex layout of meshes and particles: position, normal, texture point, colour.
void BindVertexLayout() {
    // 48 bytes a vertex, with the attributes at bytes 0, 12, 24 and 32. The calls below record the
    // buffer bound to GL_ARRAY_BUFFER in the bound vertex array, so both must be bound beforehand.
    constexpr GLsizei stride = 12 * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    std::size_t offset = 0;
    for (int a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(GLuint(a));
        glVertexAttribPointer(GLuint(a), sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += std::size_t(sizes[a]) * sizeof(float);
    }
}

}  // namespace

// Returns null with `error` set when Init fails; the half-built backend is then destroyed, which
// deletes the GL objects made so far.
std::unique_ptr<GlBackend> GlBackend::Create(std::function<void()> present, std::string& error) {
    std::unique_ptr<GlBackend> backend(new GlBackend());
    backend->present_ = std::move(present);
    if (!backend->Init(error)) return nullptr;
    return backend;
}

bool GlBackend::Init(std::string& error) {
    // epoxy gives the version as major times ten plus minor, so 33 is 3.3 and a 3.1 context
    // reports 31.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed; the context has " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    meshProgram_ = Link(kMeshVertex, kMeshFragment, error);
    if (!meshProgram_) return false;
    flatProgram_ = Link(kFlatVertex, kFlatFragment, error);
    if (!flatProgram_) return false;
    auto u = [](unsigned p, const char* name) { return glGetUniformLocation(p, name); };
    // The locations are filled in by position, so their order must follow the fields of the
    // struct. A name the linker dropped gives -1, which glUniform calls ignore.
    mesh_ = {u(meshProgram_, "uWorld"),          u(meshProgram_, "uViewProjection"),
             u(meshProgram_, "uNormalWorld"),    u(meshProgram_, "uColor"),
             u(meshProgram_, "uEmission"),       u(meshProgram_, "uLit"),
             u(meshProgram_, "uLightDirection"), u(meshProgram_, "uLightColor"),
             u(meshProgram_, "uAmbient"),        u(meshProgram_, "uTexture")};
    flat_ = {u(flatProgram_, "uScreen"), u(flatProgram_, "uTexture")};
    skyProgram_ = Link(kSkyVertex, kSkyFragment, error);
    if (!skyProgram_) return false;
    sky_ = {u(skyProgram_, "uInverseViewProjection"), u(skyProgram_, "uTint"), u(skyProgram_, "uTextured"),
            u(skyProgram_, "uTexture")};
    outlineProgram_ = Link(kOutlineVertex, kOutlineFragment, error);
    if (!outlineProgram_) return false;
    outline_ = {u(outlineProgram_, "uWorld"), u(outlineProgram_, "uViewProjection"),
                u(outlineProgram_, "uViewport"), u(outlineProgram_, "uWidth"), u(outlineProgram_, "uColor")};

    // The sky's triangle covers the whole viewport.
    const float skyTriangle[6] = {-1, -1, 3, -1, -1, 3};
    // The long edge runs along x + y = 2 and so just touches the corner (1,1). One triangle avoids
    // the diagonal seam two would have.
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof skyTriangle, skyTriangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

    // Particles: camera-facing squares in the mesh shader's vertex layout, streamed each frame.
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glGenBuffers(1, &particleIbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // The element buffer binding is stored in the vertex array, so it is made while that array is
    // bound and comes back with it at draw time.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_);
    BindVertexLayout();
    glBindVertexArray(0);
    {
        // A soft round dot, so a particle is a star rather than a square.
        constexpr int n = 32;
        std::vector<std::uint8_t> dot(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres mapped to -1..1: column 0 gives -0.96875 and column 15 gives
                // -0.03125.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                std::uint8_t* p = dot.data() + (y * n + x) * 4;
                // White even where transparent, so the particle's own colour tints the dot and
                // linear filtering brings no dark fringe in.
                p[0] = p[1] = p[2] = 255;
                // Opaque out to half the radius, then fading to nothing at the rim: at distance
                // 0.75, a is 0.25 and the alpha byte 128.
                p[3] = std::uint8_t(std::min(1.0f, a * 2.0f) * 255 + 0.5f);
            }
        glGenTextures(1, &dot_);
        glBindTexture(GL_TEXTURE_2D, dot_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, dot.data());
        // Only level 0 is uploaded, and GL's default minifying filter needs mipmaps; without this
        // line the texture would be incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    // The same array serves the UI and the camera backgrounds; both refill its buffers before
    // drawing.
    constexpr GLsizei stride = sizeof(engine::UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);

    // Stands in wherever a texture is missing or unusable: multiplying by white changes no colour,
    // so the shaders need no untextured case.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows are packed without padding in both directions, as the tightly sized pixel arrays here
    // expect.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL holds an error until it is asked for, so one check here covers the set-up calls above.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL set-up failed with error " + std::to_string(e);
        return false;
    }
    return true;
}

// The GL context must still be current. Cache entries kept for bad meshes may have zero names,
// which the delete calls ignore.
GlBackend::~GlBackend() {
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.name);
    if (white_) glDeleteTextures(1, &white_);
    if (dot_) glDeleteTextures(1, &dot_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
    if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
    if (particleVbo_) glDeleteBuffers(1, &particleVbo_);
    if (particleIbo_) glDeleteBuffers(1, &particleIbo_);
    if (skyProgram_) glDeleteProgram(skyProgram_);
    if (outlineProgram_) glDeleteProgram(outlineProgram_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (uiIbo_) glDeleteBuffers(1, &uiIbo_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (meshProgram_) glDeleteProgram(meshProgram_);
    if (flatProgram_) glDeleteProgram(flatProgram_);
}

// Makes the offscreen picture on the first call and gives it new storage when the size changes,
// keeping the same GL names. New storage has undefined contents, so Draw clears colour and depth
// right after, and each pass clears its stencil.
void GlBackend::EnsureTarget(int width, int height) {
    if (fbo_ && width == width_ && height == height_) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
    }
    // The size is noted before the storage is known to work, so a failure is logged once for that
    // size rather than on every frame.
    width_ = width;
    height_ = height;
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // Depth and stencil share one buffer; the stencil bits are what DrawOutlines tests against.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        engine::Log::Errorf("Renderer: the {}x{} screen picture cannot be made", width, height);
}

// Finds the uploaded copy of one primitive, or uploads it. A hit compares no contents, so the
// geometry of a living model is taken as fixed. Callers must check for an index count of 0, which
// marks a mesh that is not to be drawn.
const GlBackend::GpuMesh* GlBackend::MeshFor(const engine::DrawItem& item) {
    const auto& model = *item.model;
    MeshKey key{model.get(), item.mesh, item.primitive};
    auto it = meshes_.find(key);
    // The key holds the model's bare address, which a new model may get after the old one is
    // freed. The expired owner gives that away, and the entry is filled afresh.
    if (it != meshes_.end() && !it->second.owner.expired()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    const engine::MeshPrimitive& p = model->meshes[item.mesh].primitives[item.primitive];
    const std::size_t n = p.positions.size();
    // An index past the vertices would make the GPU read outside the buffer, so the indices are
    // checked once, before anything is uploaded.
    for (std::uint32_t i : p.indices)
        if (i >= n) {
            engine::Log::Errorf(
                "Renderer: mesh {} of model {} has an index beyond its vertices; it is not drawn", item.mesh,
                model->name);
            GpuMesh& bad = meshes_[key];  // kept empty, so the error is told once
            bad.owner = model;
            bad.indexCount = 0;
            bad.lastUsed = frame_;
            return &bad;
        }
    staging_.resize(n * 12);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = staging_.data() + i * 12;
        const engine::Vec3 pos = p.positions[i];
        // Missing attributes get defaults vertex by vertex: a normal pointing up, texture point
        // (0,0) and the default colour. Arrays shorter than the positions are therefore allowed.
        const engine::Vec3 nor = i < p.normals.size() ? p.normals[i] : engine::Vec3{0, 1, 0};
        const engine::Vec2 uv = i < p.uvs.size() ? p.uvs[i] : engine::Vec2{0, 0};
        const engine::Color c = i < p.colors.size() ? p.colors[i] : engine::Color{};
        const float values[12] = {pos.x, pos.y, pos.z, nor.x, nor.y, nor.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::memcpy(v, values, sizeof values);
    }
    GpuMesh& m = meshes_[key];
    // An entry whose owner had expired still has its GL names; they are used again rather than
    // leaked.
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
    }
    m.owner = model;
    m.indexCount = int(p.indices.size());
    m.lastUsed = frame_;
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging_.size() * sizeof(float)), staging_.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(p.indices.size() * 4), p.indices.data(), GL_STATIC_DRAW);
    BindVertexLayout();
    glBindVertexArray(0);
    return &m;
}

// Gives a GL name for the texture, uploading when its version or smoothing has changed. A hit
// binds nothing, so callers bind the result themselves; an upload binds to the active texture
// unit, so they select unit 0 first.
unsigned GlBackend::TextureFor(const engine::Texture* texture) {
    // The upload reads width x height x 4 bytes, 8192 for a 64x32 picture; a shorter array would
    // be read past its end, so white is drawn instead.
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->pixels.size() < std::size_t(texture->width) * texture->height * 4)
        return white_;
    GpuTexture& t = textures_[texture->id()];
    t.lastUsed = frame_;
    if (t.name && t.version == texture->version() && t.smooth == texture->smooth) return t.name;
    if (!t.name) glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    // At an unchanged size the pixels are replaced in the existing storage, which spares a
    // reallocation for pictures that change often.
    if (t.width == texture->width && t.height == texture->height)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width, texture->height, GL_RGBA, GL_UNSIGNED_BYTE,
                        texture->pixels.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->pixels.data());
    GLint filter = texture->smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.version = texture->version();
    t.width = texture->width;
    t.height = texture->height;
    t.smooth = texture->smooth;
    return t.name;
}

// Draws the whole frame offscreen; nothing reaches the window until Present.
void GlBackend::Draw(const engine::RenderFrame& frame) {
    // Counted before the size check, so even an empty frame moves the clock that the caches age
    // by.
    ++frame_;
    drawCalls_ = 0;
    // The previous picture and its size stay as they are, so ReadPixels and Present still give the
    // last frame drawn.
    if (frame.width <= 0 || frame.height <= 0) return;
    EnsureTarget(frame.width, frame.height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width_, height_);
    glScissor(0, 0, width_, height_);
    // glClear obeys the depth mask, so depth writing has to be on before the clear.
    glDepthMask(GL_TRUE);
    // Black shows wherever no pass covers the screen.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const engine::CameraPass& pass : frame.passes) DrawPass(frame, pass);
    DrawUi(frame);
    // The copy in Present is clipped by the scissor, so it must not stay on with the last UI
    // rectangle.
    glDisable(GL_SCISSOR_TEST);
    drewAFrame_ = true;
    if (frame_ % 120 == 0) DropUnused();
}

void GlBackend::DrawPass(const engine::RenderFrame& frame, const engine::CameraPass& pass) {
    SetViewport(pass.viewport, height_);
    // glClear obeys the stencil mask too. Each kind of clear below wipes the stencil, so the
    // outline marks of one pass never reach the next.
    glStencilMask(0xFF);
    if (pass.clear == engine::CameraClearFlags::SolidColor) {
        glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else if (pass.clear == engine::CameraClearFlags::Depth ||
               pass.clear == engine::CameraClearFlags::Skybox) {
        // The colour stays: a Depth pass is laid over the earlier passes, and a Skybox pass has
        // its colour painted by DrawSky.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        // Depth is kept, so this pass's meshes can still be hidden by those of earlier passes.
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    if (pass.background) DrawBackground(pass);
    if (pass.clear == engine::CameraClearFlags::Skybox) DrawSky(pass);
    // Comes after the clears, the background and the sky, which an empty pass still needs.
    if (pass.itemCount == 0 && pass.particleCount == 0) return;

    glUseProgram(meshProgram_);
    glm::mat4 viewProjection = pass.projection * pass.view;
    glUniformMatrix4fv(mesh_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3f(mesh_.lightDirection, frame.lightDirection.x, frame.lightDirection.y, frame.lightDirection.z);
    glUniform3f(mesh_.lightColor, frame.lightColor.r, frame.lightColor.g, frame.lightColor.b);
    glUniform3f(mesh_.ambient, frame.ambient.r, frame.ambient.g, frame.ambient.b);
    glUniform1i(mesh_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a surface drawn again at the same place shows on top of the first.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Mirrors GL's blend state so that it is switched only when an item differs from the one
    // before; it must start out equal to the glDisable below.
    bool blending = false;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Outlined items mark their pixels in the stencil, so that their rim is drawn around them only.
    bool outlined = false;
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    // A pixel gets the value 1 only where the depth test passes, and only while the stencil mask
    // is open; the loop opens it for outlined items.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilMask(0x00);
    // The second bound keeps a pass that claims more items than the frame holds from reading past
    // the list.
    for (std::uint32_t i = pass.firstItem; i < pass.firstItem + pass.itemCount && i < frame.items.size();
         ++i) {
        const engine::DrawItem& item = frame.items[i];
        if (!item.model || !*item.model) continue;
        const GpuMesh* m = MeshFor(item);
        if (!m || m->indexCount == 0) continue;
        // Items are drawn in list order. Blended ones test depth without writing it, so they do
        // not hide what comes later, and an opaque item listed after them can paint over them.
        if (item.blend != blending) {
            blending = item.blend;
            if (blending) {
                glEnable(GL_BLEND);
                // Alpha has factors of its own so that an opaque picture stays opaque: alpha 0.5
                // over 1.0 gives 0.5 + 1.0 x 0.5 = 1.0, where the colour factors would give 0.75.
                // ReadPixels hands this alpha on.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        if (item.doubleSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        // Clockwise is the front; a mirroring scale turns it round.
        glFrontFace(glm::determinant(glm::mat3(item.world)) < 0 ? GL_CCW : GL_CW);
        glUniformMatrix4fv(mesh_.world, 1, GL_FALSE, glm::value_ptr(item.world));
        glUniformMatrix3fv(mesh_.normalWorld, 1, GL_FALSE, glm::value_ptr(item.normalWorld));
        glUniform4f(mesh_.color, item.color.r, item.color.g, item.color.b, item.color.a);
        glUniform3f(mesh_.emission, item.emission.r, item.emission.g, item.emission.b);
        glUniform1i(mesh_.lit, item.lit ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(item.texture));
        glBindVertexArray(m->vao);
        // DrawOutlines skips items by the same two conditions; the tests must stay in step, or a
        // rim would be drawn over a mesh that left no mark.
        const bool rim = item.outlineWidth > 0 && item.outlineColor.a > 0;
        outlined = outlined || rim;
        glStencilMask(rim ? 0xFF : 0x00);
        glDrawElements(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
    // The outlines read the marks but must not change them.
    glStencilMask(0x00);
    if (outlined) DrawOutlines(frame, pass, viewProjection);
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // Particles come last, so the depth of the opaque meshes is complete and can hide them.
    if (pass.particleCount) DrawParticles(frame, pass, viewProjection);
    // The next pass's background and sky, and the UI, start from this state; DrawBackground in
    // particular does not turn culling off itself.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void GlBackend::DrawSky(const engine::CameraPass& pass) {
    // Dropping the view's translation keeps the sky in place however far the camera moves; only
    // its turning counts.
    glm::mat4 rotation = glm::mat4(glm::mat3(pass.view));
    glm::mat4 inverse = glm::inverse(pass.projection * rotation);
    glUseProgram(skyProgram_);
    glUniformMatrix4fv(sky_.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform4f(sky_.tint, pass.skyTint.r, pass.skyTint.g, pass.skyTint.b, pass.skyTint.a);
    glUniform1i(sky_.textured, pass.sky ? 1 : 0);
    glUniform1i(sky_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(pass.sky));
    // With the depth test off nothing is written to the depth buffer either, so every mesh drawn
    // later lands in front of the sky.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++drawCalls_;
}

// Draws the rims after all meshes of the pass, so the stencil already holds the marks of every
// outlined item. It counts on DrawPass having the stencil test on and the stencil mask closed.
void GlBackend::DrawOutlines(const engine::RenderFrame& frame, const engine::CameraPass& pass,
                             const glm::mat4& viewProjection) {
    glUseProgram(outlineProgram_);
    glUniformMatrix4fv(outline_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // The shader divides by these, so they are kept at 1 or more. Clip space is 2 wide: a 4 pixel
    // rim in an 800 pixel viewport moves a vertex by 4 x 2 / 800 = 0.01.
    glUniform2f(outline_.viewport, std::max(pass.viewport.width, 1.0f), std::max(pass.viewport.height, 1.0f));
    // All outlined items share the mark 1, so the rim of one does not run across the visible part
    // of another.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    // Without the depth test a rim also shows through nearer objects that are not marked.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (std::uint32_t i = pass.firstItem; i < pass.firstItem + pass.itemCount && i < frame.items.size();
         ++i) {
        const engine::DrawItem& item = frame.items[i];
        if (item.outlineWidth <= 0 || item.outlineColor.a <= 0 || !item.model || !*item.model) continue;
        // Already uploaded by DrawPass in this frame, so this is a lookup. The outline shader
        // reads only the position from the shared vertex layout.
        const GpuMesh* m = MeshFor(item);
        if (!m || m->indexCount == 0) continue;
        glUniformMatrix4fv(outline_.world, 1, GL_FALSE, glm::value_ptr(item.world));
        glUniform1f(outline_.width, item.outlineWidth);
        glUniform4f(outline_.color, item.outlineColor.r, item.outlineColor.g, item.outlineColor.b,
                    item.outlineColor.a);
        glBindVertexArray(m->vao);
        glDrawElements(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Builds a camera-facing square for each particle and draws them all in one call, with the mesh
// shader set to unlit.
void GlBackend::DrawParticles(const engine::RenderFrame& frame, const engine::CameraPass& pass,
                              const glm::mat4& viewProjection) {
    // The camera's right and up axes in world space: the rows of the view's rotation.
    const glm::mat3 r = glm::mat3(pass.view);
    // glm indexes the column first, so r[0][0], r[1][0], r[2][0] is the first row.
    const engine::Vec3 right{r[0][0], r[1][0], r[2][0]}, up{r[0][1], r[1][1], r[2][1]};
    // Cut to the particles that exist; a start beyond the list leaves the loop with nothing to do.
    const std::uint32_t end = std::min<std::uint32_t>(pass.firstParticle + pass.particleCount,
                                                      std::uint32_t(frame.particles.size()));
    // The staging array is shared with MeshFor. That is fine because each user uploads its
    // contents before the other fills it again, and its memory is kept between frames.
    staging_.clear();
    particleIndices_.clear();
    for (std::uint32_t i = pass.firstParticle; i < end; ++i) {
        const engine::ParticleQuad& q = frame.particles[i];
        const engine::Vec3 dx = right * (q.size * 0.5f), dy = up * (q.size * 0.5f);
        const engine::Vec3 corners[4] = {q.position - dx + dy, q.position + dx + dy, q.position + dx - dy,
                                         q.position - dx - dy};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Twelve floats a vertex: for the third particle 96 floats are in, so base is 8 and its
        // triangles are 8, 9, 10 and 8, 10, 11.
        const std::uint32_t base = std::uint32_t(staging_.size() / 12);
        for (int c = 0; c < 4; ++c) {
            const float v[12] = {corners[c].x, corners[c].y, corners[c].z, 0,         0,         -1,
                                 uvs[c][0],    uvs[c][1],    q.color.r,    q.color.g, q.color.b, q.color.a};
            staging_.insert(staging_.end(), v, v + 12);
        }
        const std::uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        particleIndices_.insert(particleIndices_.end(), quad, quad + 6);
    }
    if (particleIndices_.empty()) return;
    // DrawOutlines may have left its own program active. World is set to identity because the
    // corners are already in world space, and colour and emission are reset from the last mesh
    // drawn.
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(mesh_.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const glm::mat4 identity(1);
    const glm::mat3 identity3(1);
    glUniformMatrix4fv(mesh_.world, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(mesh_.normalWorld, 1, GL_FALSE, glm::value_ptr(identity3));
    glUniform4f(mesh_.color, 1, 1, 1, 1);
    glUniform3f(mesh_.emission, 0, 0, 0);
    glUniform1i(mesh_.lit, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, dot_);
    glEnable(GL_DEPTH_TEST);
    // Meshes hide particles, but particles do not write depth, so the clear corners of one square
    // cut no hole into the next.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // glBufferData gives the buffer new storage each time, so the driver need not wait for earlier
    // draws that still read the old data.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging_.size() * sizeof(float)), staging_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(particleIndices_.size() * 4), particleIndices_.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(particleIndices_.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
    glDepthMask(GL_TRUE);
}

// Paints the camera's picture over the whole viewport, behind the meshes, without touching depth.
void GlBackend::DrawBackground(const engine::CameraPass& pass) {
    const engine::Texture& t = *pass.background;
    if (t.width <= 0 || t.height <= 0) return;
    // Fill the viewport, cropping the picture's longer side about its centre.
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    float imageAspect = float(t.width) / float(t.height);
    float viewAspect = pass.viewport.width / std::max(pass.viewport.height, 1.0f);
    // A 1920x1080 picture in a square viewport has a share of 0.5625, so u runs from 0.21875 to
    // 0.78125 and the sides are cropped equally.
    if (imageAspect > viewAspect) {
        float share = viewAspect / imageAspect;
        u0 = (1 - share) / 2;
        u1 = 1 - u0;
    } else {
        float share = imageAspect / viewAspect;
        v0 = (1 - share) / 2;
        v1 = 1 - v0;
    }
    const float w = pass.viewport.width, h = pass.viewport.height;
    // Corners are in pixels of the viewport, not of the screen: the shader is given the viewport's
    // size, and GL's viewport does the placing.
    const engine::UiVertex quad[4] = {
        {{0, 0}, {u0, v0}, {}}, {{w, 0}, {u1, v0}, {}}, {{w, h}, {u1, v1}, {}}, {{0, h}, {u0, v1}, {}}};
    const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    glUseProgram(flatProgram_);
    glUniform2f(flat_.screen, w, h);
    glUniform1i(flat_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(&t));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Bound before the index upload below, since the element buffer is reached through the vertex
    // array.
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STREAM_DRAW);
    uiVboBytes_ = sizeof quad;
    uiIboBytes_ = sizeof indices;
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++drawCalls_;
}

// Uploads the UI list once, then draws it command by command in list order, so later commands lie
// on top.
void GlBackend::DrawUi(const engine::RenderFrame& frame) {
    const engine::UiDrawList* ui = frame.ui;
    if (!ui || ui->commands.empty() || ui->vertices.empty()) return;
    // The last pass left its own viewport and scissor set, while the UI is laid out over the whole
    // screen.
    glViewport(0, 0, width_, height_);
    glScissor(0, 0, width_, height_);
    glUseProgram(flatProgram_);
    glUniform2f(flat_.screen, float(width_), float(height_));
    glUniform1i(flat_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    std::size_t vbytes = ui->vertices.size() * sizeof(engine::UiVertex);
    std::size_t ibytes = ui->indices.size() * sizeof(std::uint32_t);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vbytes), ui->vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ibytes), ui->indices.data(), GL_STREAM_DRAW);
    uiVboBytes_ = vbytes;
    uiIboBytes_ = ibytes;
    for (const engine::UiDrawCommand& c : ui->commands) {
        // A command that reaches past the indices is skipped. The sum is made in std::size_t so
        // that two large 32-bit values cannot wrap round and pass the test.
        if (c.indexCount == 0 || std::size_t(c.firstIndex) + c.indexCount > ui->indices.size()) continue;
        // An empty clip rectangle means no clipping. Otherwise it is turned to GL's bottom-up
        // rows: on a screen 600 high, a clip at y 100 of height 50 starts at row 450.
        if (c.clip.width > 0 && c.clip.height > 0) {
            int x = int(c.clip.x), w = int(c.clip.width + 0.5f), h = int(c.clip.height + 0.5f);
            glScissor(x, height_ - int(c.clip.y) - h, w, h);
        } else {
            glScissor(0, 0, width_, height_);
        }
        glBindTexture(GL_TEXTURE_2D, TextureFor(c.texture.get()));
        // With an element buffer bound, the last argument is a byte offset: first index 6 becomes
        // 24.
        glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::size_t(c.firstIndex) * sizeof(std::uint32_t)));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// Copies the last frame drawn into `image`, top row first. Returns false with the image untouched
// when there is no frame yet; when the read itself fails, the image has been overwritten and
// should not be used.
bool GlBackend::ReadPixels(engine::ImageRGBA& image) {
    if (!drewAFrame_ || !fbo_) return false;
    const std::size_t stride = std::size_t(width_) * 4;
    readback_.resize(stride * height_);
    while (glGetError() != GL_NO_ERROR) {
    }  // an earlier call's error is not this read's
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, readback_.data());
    image.width = width_;
    image.height = height_;
    image.pixels.resize(readback_.size());
    // GL's rows run from the bottom; pictures are kept top row first.
    for (int y = 0; y < height_; ++y)
        std::memcpy(image.pixels.data() + stride * y, readback_.data() + stride * (height_ - 1 - y), stride);
    return glGetError() == GL_NO_ERROR;
}

// Copies the offscreen picture to the window's framebuffer at the same size and then calls the
// present callback. Without a callback, or before the first frame, it does nothing.
void GlBackend::Present() {
    if (!present_ || !drewAFrame_) return;
    GLint drawable[4] = {0, 0, width_, height_};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, drawable[0], drawable[1], drawable[2], drawable[3],
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    present_();
    // The window's framebuffer was bound for drawing; later GL calls should land in the offscreen
    // picture again.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Frees cached GL objects, run by Draw on every 120th frame. Something last used at frame 100
// outlives the sweep at 360, since 100 + 300 is not below 360, and goes at 480.
void GlBackend::DropUnused() {
    constexpr std::uint64_t kKeepFrames = 300;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // A mesh goes as soon as its model is gone, whatever its age. Textures are cached by id
        // without a link to their owner, so age alone decides for them; one needed again is simply
        // uploaded anew.
        if (it->second.owner.expired() || it->second.lastUsed + kKeepFrames < frame_) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.lastUsed + kKeepFrames < frame_) {
            glDeleteTextures(1, &it->second.name);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
