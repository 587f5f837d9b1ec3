// The windowed level editor: the level drawn by the game's own renderer from above the track
// and through the game camera, Dear ImGui panels around it (palette, snapping, selection, the
// objects, saving), the mouse or a finger to place, select, move and box-select, and a key to
// play the level in the same window with the real game, from the start or from the spot under
// the cursor. Playing runs a game of its own on a copy of the document; when it ends (Escape)
// the editor is as it was left: document, selection, undo history and views.
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <stdlib.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "app/editor/edit_script.h"
#include "app/editor/editor_session.h"
#include "app/editor/inspector.h"
#include "platform/audio/audio_device.h"
#include "platform/camera/camera.h"
#include "platform/host/host.h"
#include "platform/render/renderer.h"
#include "platform/render/screenshot.h"
#include "platform/render/text_cache.h"
#include "platform/window/window.h"
#include "platform/window/window_host.h"

namespace editor {

namespace {

using engine::Vec3;

// The panels keep the editor's layout.
constexpr ImGuiWindowFlags kFixed =
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize;

// The turning handle in the top view: this far ahead of the object (world units), this big on
// screen (pixels).
constexpr double kHandleLength = 2.2;
constexpr float kHandleRadius = 7;

// A framebuffer of our own with a colour texture ImGui shows and a depth buffer for the scene.
class ViewTarget {
 public:
  // Deletes OpenGL objects, so it has to run while the window's context still exists;
  // runner_edit_level ends the editor in an inner scope for that reason.
  ~ViewTarget() { Release(); }
  // Gives a target of the asked size, at least 16 by 16, and keeps the present one while the size
  // stays the same, so calling it each frame allocates nothing. After a change of size the texture
  // has a new name, so Texture() is read after this call.
  engine::RenderTarget Sized(int width, int height) {
    width = std::max(width, 16);
    height = std::max(height, 16);
    if (width != width_ || height != height_) {
      // Release also zeroes the stored size, so the new width and height are written after it.
      Release();
      width_ = width;
      height_ = height;
      glGenTextures(1, &color_);
      glBindTexture(GL_TEXTURE_2D, color_);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
      // OpenGL's default minifying filter reads mipmaps. This texture has level 0 alone and would
      // count as incomplete, sampling black, without a filter that needs none.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glGenRenderbuffers(1, &depth_);
      glBindRenderbuffer(GL_RENDERBUFFER, depth_);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
      glGenFramebuffers(1, &framebuffer_);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return {framebuffer_, width_, height_};
  }
  ImTextureID Texture() const {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(color_));
  }

 private:
  // Skips names that are 0 and sets them back to 0, so it may run before the first allocation and
  // again in the destructor.
  void Release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (color_) glDeleteTextures(1, &color_);
    framebuffer_ = depth_ = color_ = 0;
    width_ = height_ = 0;
  }
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

// A save folder of its own for the preview and for each play, so the player's save is untouched.
class ScratchDir {
 public:
  // mkdtemp writes the chosen name over the X's, so it needs a string it may change. When it
  // fails, path_ stays empty.
  ScratchDir() {
    std::string path = (std::filesystem::temp_directory_path() / "runner-edit-XXXXXX").string();
    if (::mkdtemp(path.data())) path_ = path;
  }
  // The error_code form of remove_all reports a failed removal without throwing, which a
  // destructor must not do. The check for an empty path skips the case where no folder was made.
  ~ScratchDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Where a view looks from.
struct Pose {
  Vec3 eye;
  engine::Quat rotation;
};

// The editor's window and its loop. The document in the session is the single source: panels,
// mouse and keys change it through LevelDocument, its Revision() tells when the preview is out of
// date, and the views draw that preview. Members here hold the view, the gesture in progress, a
// pending play and messages. It keeps references to the session and the window, so both must
// outlive it.
class EditorWindow {
 public:
  // Starts at the runner, or at z 0 without one. The top view's centre lies 18 further along the
  // track, so a runner at z 0 gives cursorZ_ 0 and topZ_ 18.
  EditorWindow(EditorSession& session, engine::Window& window)
      : session_(session),
        level_(session.level),
        window_(window),
        inspector_(engine::Registry::Global()) {
    const auto runner = level_.Find("Runner");
    cursorZ_ = runner ? level_.PositionOf(*runner).z : 0.0;
    topZ_ = cursorZ_ + 18;
  }

  // One round takes the events, renews the preview, builds the panels, draws them and then starts
  // a requested play. Returns 0 when the window is closed; with a screenshot asked for, it ends at
  // that frame with 0 if the picture was written and 1 if not.
  int Run() {
    long frame = 0;
    bool running = true;
    auto next = std::chrono::steady_clock::now();
    while (running) {
      ++frame;
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        if (e.type == SDL_MOUSEMOTION)
          mouse_ = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
          running = false;
      }
      // Runs ahead of the panels so that the views draw the current document; an edit made by a
      // panel or a key shows in the next round. While there is no preview at all, the load is
      // tried again each round.
      if (previewRevision_ != level_.Revision() || !preview_) Rebuild();
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      // The pointer as its motion events give it: the backend asks the system for the global
      // position, which X11 may not update while the button holds the pointer captured.
      if (mouse_ && ImGui::GetIO().MousePos.x > -FLT_MAX) ImGui::GetIO().MousePos = *mouse_;
      // ImGui works out hovering and the mouse delta here, so the pointer's position has to be
      // corrected before this call.
      ImGui::NewFrame();
      Panels();
      Shortcuts();
      ImGui::Render();
      const engine::RenderTarget target = window_.Target();
      // The scene pictures are already in the views' own textures, drawn during Panels(). The
      // window's framebuffer receives just the ImGui draw data, which samples them.
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, target.width, target.height);
      glClearColor(0.12f, 0.13f, 0.15f, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      // Read before the swap, since the back buffer's content is undefined after it. Frames count
      // from 1.
      if (!session_.screenshot.empty() && frame == session_.screenshotFrame) {
        std::vector<unsigned char> pixels(static_cast<size_t>(target.width) * target.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Rows come bottom first; image files keep the top row first.
        const size_t row = static_cast<size_t>(target.width) * 4;
        // Swaps the rows pairwise from the outside in. With 5 rows, 0 changes with 4 and 1 with 3,
        // while row 2 stays where it is.
        for (int y = 0; y < target.height / 2; ++y)
          std::swap_ranges(pixels.begin() + static_cast<long>(y * row),
                           pixels.begin() + static_cast<long>((y + 1) * row),
                           pixels.begin() + static_cast<long>((target.height - 1 - y) * row));
        const bool written =
            engine::WritePng(session_.screenshot, target.width, target.height, pixels);
        if (!written) std::cerr << "runner: cannot write " << session_.screenshot << "\n";
        return written ? 0 : 1;
      }
      window_.Swap();
      // Vertical sync may have waited already; without it a panel tool needs no more than 60
      // frames a second.
      next += std::chrono::microseconds(16667);
      // A late round moves the schedule up to now, so lost time is not made up by a burst of
      // frames. After a round of 50 ms the schedule lies about 33 ms behind; it is reset and the
      // sleep returns at once.
      if (next < std::chrono::steady_clock::now()) next = std::chrono::steady_clock::now();
      std::this_thread::sleep_until(next);
      // Play runs between two ImGui frames, because it destroys the preview that the views draw
      // and runs a loop of its own. The request is copied and cleared first, so it is carried out
      // once.
      if (playFrom_) {
        const std::optional<double> from = *playFrom_;
        playFrom_.reset();
        Play(from);
      }
    }
    return 0;
  }

 private:
  // ---- the level as the game builds it, drawn but never run
  void Rebuild() {
    // Noted before loading, so a level that fails to load is not tried again each frame while an
    // older preview is there to show; the next edit changes the revision and brings a new try.
    previewRevision_ = level_.Revision();
    engine::ContentLibrary& library = session_.library;
    // The library collects faults, so the difference around the load is what this document added.
    // The list is then emptied, and the count alone stays for the level panel.
    const size_t faultsBefore = library.Faults().size();
    // The document goes in straight from memory, so the preview shows edits that were never saved.
    library.ProvideScene("editor/preview.json", level_.Document());
    auto entry = library.LoadSceneEntry("editor/preview.json");
    previewFaults_ = library.Faults().size() - faultsBefore;
    library.ClearFaults();
    if (!entry) return;  // the last good preview stays
    // The old host goes first, then the game's static state is reset, and then the new host is
    // built. Another order would let two games share the statics or wipe what the new one has set.
    preview_.reset();
    session_.resetGame();
    preview_ = std::make_unique<engine::Host>(engine::HostOptions{.saveDir = previewDir_.path()});
    preview_->world().Service<engine::Resources>().Library(&library);
    // The list holds this scene alone, hence index 0 below.
    preview_->world().SetBuildList({std::move(*entry)});
    preview_->world().LoadSceneNow(0);
  }

  // The preview world's main camera, or null without a preview or a camera in it. Both views share
  // it: Draw sets its pose, and Ground and Project then work with whatever pose it was given last.
  // Calls to them for one view must therefore follow that view's Draw.
  engine::Camera* Camera() { return preview_ ? engine::Camera::Main(preview_->world()) : nullptr; }

  // Straight down from topHeight_ above the middle of the track. The up direction is given as +z
  // because the view direction is parallel to the usual vertical; it makes the track run up the
  // screen.
  Pose TopPose() const {
    return {Vec3(0, static_cast<float>(topHeight_), static_cast<float>(topZ_)),
            engine::LookRotation(Vec3(0, -1, 0), Vec3(0, 0, 1))};
  }

  // The game camera as it starts, carried along the track to the cursor.
  Pose GamePose() const {
    const auto camera = level_.Find("Main Camera");
    const auto target = level_.Find("CameraLookTarget");
    const auto runner = level_.Find("Runner");
    const Point eye = camera ? level_.PositionOf(*camera) : Point{0, 7, -8};
    const Point at = target ? level_.PositionOf(*target) : Point{0, 0.6, 0};
    // How far the cursor lies ahead of the runner's start; eye and target both move by it. With
    // the fallback positions, a runner at z 0 and the cursor at 40, the eye stands at z 32 and
    // looks at z 45.
    const double dz = cursorZ_ - (runner ? level_.PositionOf(*runner).z : 0.0);
    const Vec3 from(static_cast<float>(eye.x), static_cast<float>(eye.y),
                    static_cast<float>(eye.z + dz));
    // The rig looks a little ahead of its target.
    const Vec3 to(static_cast<float>(at.x), static_cast<float>(at.y),
                  static_cast<float>(at.z + dz + 5));
    return {from, engine::LookRotation(to - from)};
  }

  // Draws the preview from the pose into the view's framebuffer.
  void Draw(ViewTarget& view, const Pose& pose, int width, int height) {
    // Moves the camera of the preview's world, not the one in the document. The pose stays set
    // afterwards, and Ground and Project depend on that.
    engine::Camera* camera = Camera();
    if (!camera) return;
    engine::World& world = preview_->world();
    camera->transform().Position(pose.eye);
    camera->transform().Rotation(pose.rotation);
    const engine::RenderTarget target = view.Sized(width, height);
    // The views differ in size but share one world, so its screen is fitted anew for each draw.
    engine::FitScreen(world.screen(), target.width, target.height);
    renderer_.Draw(world, target);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The point of the ground (y = 0) under a pixel of a view, with the camera posed for it.
  std::optional<Point> Ground(ImVec2 pixel, ImVec2 size) {
    engine::Camera* camera = Camera();
    if (!camera) return std::nullopt;
    // Takes the pixel back through the camera to a point on the near plane and one on the far
    // plane, then follows the ray between them down to y = 0.
    const engine::Mat4 inverse = glm::inverse(camera->ViewProjectionMatrix(size.x / size.y));
    // Maps the pixel to -1..1 on both axes, with y turned over because pixels count downwards. In
    // a view of 400 by 800, pixel (100, 200) becomes (-0.5, 0.5).
    const float nx = 2 * pixel.x / size.x - 1, ny = 1 - 2 * pixel.y / size.y;
    glm::vec4 a = inverse * glm::vec4(nx, ny, -1, 1), b = inverse * glm::vec4(nx, ny, 1, 1);
    // Both points need the perspective division before they are subtracted, or the direction would
    // be wrong.
    a /= a.w;
    b /= b.w;
    const glm::vec3 dir = glm::vec3(b - a);
    // A ray level with the ground never meets it, and the division below would blow up.
    if (std::abs(dir.y) < 1e-6f) return std::nullopt;
    // Solves a.y + t * dir.y = 0: from height 10 with dir.y -20, t is 0.5. A negative t means the
    // ground lies behind the ray's start, as for a pixel above the horizon in the game view.
    const float t = -a.y / dir.y;
    if (t < 0) return std::nullopt;
    const glm::vec3 p = glm::vec3(a) + dir * t;
    return Point{p.x, 0, p.z};
  }

  // Where a world point shows in a view (pixels from its top-left corner).
  std::optional<ImVec2> Project(const Point& p, ImVec2 size) {
    // The reverse of Ground. The camera counts y from the bottom of the view and ImGui from the
    // top, so y is turned over. Without a screen point the result is empty and the caller leaves
    // out its marker.
    engine::Camera* camera = Camera();
    if (!camera) return std::nullopt;
    const auto at = camera->WorldToScreenPoint(
        Vec3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)),
        engine::Vec2(size.x, size.y));
    if (!at) return std::nullopt;
    return ImVec2(at->x, size.y - at->y);
  }

  // The nearest pickable object less than 1.3 units away, measured in x and z with the height
  // ignored. Of two at 0.9 and 0.4 the second wins, exactly 1.3 misses, and at equal distance the
  // lower index stays.
  std::optional<size_t> Hit(const Point& ground) const {
    std::optional<size_t> best;
    double bestDistance = 1.3;
    for (size_t i = 0; i < level_.ObjectCount(); ++i) {
      if (!level_.Pickable(i)) continue;
      const Point p = level_.PositionOf(i);
      const double d = std::hypot(p.x - ground.x, p.z - ground.z);
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    return best;
  }

  bool Selected(size_t i) const {
    return std::find(level_.Selection().begin(), level_.Selection().end(), i) !=
           level_.Selection().end();
  }

  // ---- one view: the picture, then the mouse on it
  void View(const char* title, ViewTarget& target, bool top) {
    // Scrolling is off so that the wheel is left to the top view's own scroll and zoom. ImGui
    // wants End() for this Begin() on each way out, the early return included.
    ImGui::Begin(title, nullptr,
                 kFixed | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    ImVec2 size = ImGui::GetContentRegionAvail();
    if (!top) {
      // The game camera's view in the phone's proportions.
      const float width = std::min(size.x, size.y * 9 / 16);
      // Centres the picture in the panel. A space of 400 by 500 gives a picture 281.25 wide and
      // 500 high, moved right by about 59.
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (size.x - width) / 2);
      size = ImVec2(width, width * 16 / 9);
    }
    // Too little room to draw in; going on with a zero height would also divide by zero in the
    // camera's aspect ratio.
    if (size.x < 16 || size.y < 16) {
      ImGui::End();
      return;
    }
    const Pose pose = top ? TopPose() : GamePose();
    // Comes before the markers and the mouse below, because they project with the pose that this
    // sets.
    Draw(target, pose, static_cast<int>(size.x), static_cast<int>(size.y));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The texture's first row is the bottom one, so the v coordinates run from 1 to 0 to show it
    // upright.
    ImGui::Image(target.Texture(), size, ImVec2(0, 1), ImVec2(1, 0));
    // A button over the picture owns the mouse from press to release, so a drag that leaves
    // the view still moves what it holds.
    ImGui::SetCursorScreenPos(origin);
    ImGui::InvisibleButton(top ? "##top" : "##game", size,
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                               ImGuiButtonFlags_MouseButtonMiddle);
    // Hovering lets a gesture begin; being active keeps it going after the pointer has left the
    // picture with the button held.
    const bool hovered = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // From the world to ImGui's window-wide coordinates, which the draw list uses: the point
    // within the view plus the view's corner.
    const auto screen = [&](const Point& p) -> std::optional<ImVec2> {
      const auto at = Project(p, size);
      if (!at) return std::nullopt;
      return ImVec2(origin.x + at->x, origin.y + at->y);
    };
    // Keeps lanes, rings and labels inside the picture, as they would otherwise run over the
    // panels beside it.
    draw->PushClipRect(origin, ImVec2(origin.x + size.x, origin.y + size.y), true);
    // The lanes, the selection, the fault and the spot a placement or a paste would take.
    if (top && level_.Snap().lanes)
      for (double lane : level_.Snap().laneX) {
        const auto a = screen({lane, 0, topZ_ - 200}), b = screen({lane, 0, topZ_ + 200});
        if (a && b) draw->AddLine(*a, *b, IM_COL32(90, 110, 140, 110), 1.0f);
      }
    // Marks the selected objects in yellow and the object of the last save's first fault in red,
    // which wins when both apply. The ring is one world unit wide in radius from above and a fixed
    // 14 pixels in the game view.
    for (size_t i = 0; i < level_.ObjectCount(); ++i) {
      const bool fault = faultObject_ == i;
      if (!Selected(i) && !fault) continue;
      if (const auto at = screen(level_.PositionOf(i)))
        draw->AddCircle(*at, top ? PixelsPerUnit(size) * 1.0f : 14.0f,
                        fault ? IM_COL32(255, 70, 70, 255) : IM_COL32(255, 220, 40, 255), 24, 2.5f);
    }
    if (top && Turnable())
      if (const auto a = screen(level_.PositionOf(level_.Selection().front())),
          b = screen(HandleOf(level_.Selection().front()));
          a && b) {
        draw->AddLine(*a, *b, IM_COL32(120, 200, 255, 220), 2.0f);
        draw->AddCircleFilled(*b, kHandleRadius, IM_COL32(120, 200, 255, 230), 16);
      }
    std::optional<Point> ground;
    if (hovered || active) {
      const ImVec2 mouse = ImGui::GetMousePos();
      ground = Ground(ImVec2(mouse.x - origin.x, mouse.y - origin.y), size);
    }
    if (ground) {
      // Only the top view sets the cursor. The game view's camera is itself placed from cursorZ_,
      // so taking the cursor from there too would push the camera onwards each frame under a
      // resting pointer.
      if (top) cursorZ_ = ground->z;
      // Place snaps its point in the same way, so the ring shows where a new object will land.
      const Point snapped = level_.Snapped(*ground);
      if (const auto at = screen(snapped)) {
        const ImU32 color = placing_ ? IM_COL32(120, 255, 140, 255) : IM_COL32(255, 255, 255, 160);
        draw->AddCircle(*at, 6, color, 12, 2);
        if (placing_)
          draw->AddText(ImVec2(at->x + 10, at->y - 8), color,
                        session_.content.palette[*placing_].label.c_str());
      }
      if (turning_)
        ImGui::SetTooltip("yaw %.1f%s", level_.YawOf(level_.Selection().front()),
                          ImGui::GetIO().KeyShift ? "" : " (Shift: free)");
      else if (const auto hit = Hit(*ground); hit && !dragging_ && !boxing_)
        ImGui::SetTooltip("%s", level_.NameOf(*hit).c_str());
    }
    if (boxing_ && ground) {
      const auto a = screen(boxFrom_), b = screen(*ground);
      if (a && b) {
        draw->AddRectFilled(*a, *b, IM_COL32(80, 160, 255, 40));
        draw->AddRect(*a, *b, IM_COL32(80, 160, 255, 200));
      }
    }
    draw->PopClipRect();
    // A press on the turning handle (or anywhere with R held) turns the selection.
    const bool onHandle = top && Turnable() && [&] {
      // A press counts up to 4 pixels outside the drawn disc, that is within 11 pixels of its
      // centre.
      const auto b = screen(HandleOf(level_.Selection().front()));
      const ImVec2 m = ImGui::GetMousePos();
      return b && std::hypot(m.x - b->x, m.y - b->y) <= kHandleRadius + 4;
    }();
    // Last in the view, so the picture and its markers belong to the same state of the document;
    // what the mouse changes shows in the next frame.
    Mouse(ground, hovered, active, top, onHandle);
    ImGui::End();
  }

  // True when the finish is the one selected object. Dragging or nudging it then stretches the
  // track, whereas in a larger selection it moves like the rest. A level without a finish compares
  // as unequal.
  bool FinishAlone() const {
    return level_.Selection().size() == 1 &&
           level_.FinishOf(session_.content.track) == level_.Selection().front();
  }

  // The mouse turns a selection whose first object it could pick (not the track, the runner).
  bool Turnable() const {
    return !level_.Selection().empty() && level_.Pickable(level_.Selection().front());
  }

  // The end of the turning handle: ahead of the object in the direction it faces.
  Point HandleOf(size_t i) const {
    // Yaw 0 faces +z and 90 faces +x, so an object at (2, 0, 14) with yaw 90 has its handle at
    // (4.2, 0, 14). Mouse() uses the same convention to turn the pointer's direction back into a
    // yaw.
    const Point p = level_.PositionOf(i);
    const double yaw = level_.YawOf(i) * M_PI / 180;
    return {p.x + kHandleLength * std::sin(yaw), p.y, p.z + kHandleLength * std::cos(yaw)};
  }

  // The screen distance between two ground points one unit apart in x at the view's centre. It
  // holds for the top pose; 20 stands in when a point cannot be projected.
  float PixelsPerUnit(ImVec2 size) {
    const auto a = Project({0, 0, topZ_}, size), b = Project({1, 0, topZ_}, size);
    return a && b ? std::abs(b->x - a->x) : 20.0f;
  }

  void Mouse(const std::optional<Point>& ground, bool hovered, bool active, bool top,
             bool onHandle) {
    // Runs once per view and frame. A left press starts turning, places an object, picks and
    // starts a drag, or opens a box, tested in that order. Holding the button updates a turn or a
    // drag from where the pointer is now, and the release ends the gesture. Without a ground point
    // under the pointer, a press starts nothing.
    const ImGuiIO& io = ImGui::GetIO();
    if (hovered && top && io.MouseWheel != 0) {
      // The two factors nearly cancel out, so one notch in and one out return almost to the same
      // height: 42 becomes 35.7 and then about 42.1.
      if (io.KeyCtrl)
        topHeight_ = std::clamp(topHeight_ * (io.MouseWheel > 0 ? 0.85 : 1.18), 8.0, 160.0);
      else
        topZ_ += io.MouseWheel * topHeight_ * 0.08;
    }
    if (active && top && ImGui::IsMouseDragging(ImGuiMouseButton_Middle)) {
      // Pulls the picture along the track with the pointer, 100 pixels at height 42 being 10.5
      // units. Sideways motion is ignored, as the top camera stays at x 0.
      topZ_ += io.MouseDelta.y * topHeight_ / 400;
    }
    if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) placing_.reset();
    const bool pressed = hovered && ground && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    // Tested before picking, because the handle may lie over another object.
    if (pressed && Turnable() &&
        (onHandle || ImGui::IsKeyDown(static_cast<ImGuiKey>(SDL_SCANCODE_R)))) {
      turning_ = true;
      turned_ = false;
    } else if (pressed) {
      const auto hit = Hit(*ground);
      // Placing applies to empty ground; a click on an object still picks it. The palette entry
      // stays chosen, so further clicks place more.
      if (placing_ && !hit) {
        level_.Place(session_.content.palette[*placing_].templatePath, *ground);
      } else if (hit) {
        // Without Shift, pressing an object that is already selected leaves the selection alone,
        // so the whole group can be dragged by any member.
        if (io.KeyShift)
          level_.Toggle(*hit);
        else if (!Selected(*hit))
          level_.Select({*hit});
        // A Shift click may just have taken the object out of the selection, and then no drag
        // begins.
        if (Selected(*hit)) {
          dragging_ = true;
          moved_ = false;
          dragFrom_ = *ground;
          // The first selected object's position, not that of the object under the pointer, since
          // MoveTo places the first one and the others follow.
          anchor_ = level_.PositionOf(level_.Selection().front());
        }
      } else {
        boxing_ = true;
        boxFrom_ = *ground;
      }
    }
    if (dragging_ && ground && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
      // Measured from the press and not from the last frame, so snapping errors do not add up.
      // With the anchor at z 14, a press at 14.3 and the pointer at 17.1, the goal is 16.8, which
      // a grid of 1 snaps to 17.
      const double dx = ground->x - dragFrom_.x, dz = ground->z - dragFrom_.z;
      const Point to = level_.Snapped({anchor_.x + dx, 0, anchor_.z + dz});
      const Point now = level_.PositionOf(level_.Selection().front());
      // The finish dragged alone takes the track with it.
      const bool finish = FinishAlone();
      // A click without a drag leaves an object where it stands, snapped or not.
      if ((moved_ || std::hypot(dx, dz) > 0.1) && (to.z != now.z || (!finish && to.x != now.x))) {
        // One drag is one step of undo however far it goes.
        if (moved_) level_.Undo();
        // Whether the edit really made a step is read from the revision, because StretchTo may
        // refuse. If moved_ were set regardless, the Undo above would take back an earlier,
        // unrelated edit in the next frame.
        const uint64_t before = level_.Revision();
        if (finish)
          status_ = level_.StretchTo(to.z, session_.content.track);
        else
          level_.MoveTo(anchor_.x + dx, anchor_.z + dz);
        moved_ = level_.Revision() != before;
      }
    }
    if (turning_ && ground && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
      // The first selected faces the pointer, on the angle step unless Shift is held; one drag
      // is one step of undo.
      const Point centre = level_.PositionOf(level_.Selection().front());
      const double dx = ground->x - centre.x, dz = ground->z - centre.z;
      // Close to the object's centre a tiny motion would swing the direction wildly, so the yaw is
      // left as it is there.
      if (std::hypot(dx, dz) > 0.3) {
        // The arguments are x before z, so that 0 degrees points along +z: a pointer at dx 1, dz 1
        // gives 45 and one at dx 3, dz 0 gives 90.
        const double yaw = std::atan2(dx, dz) * 180 / M_PI;
        const double to = io.KeyShift ? yaw : level_.SnappedYaw(yaw);
        // Leaves the level alone while the pointer rests or stays within the same angle step,
        // which avoids an undo and a new edit on each frame.
        if (std::abs(to - level_.YawOf(level_.Selection().front())) > 1e-6) {
          if (turned_) level_.Undo();
          const uint64_t before = level_.Revision();
          // The angle is already snapped or meant to be free, so TurnTo takes it as it is.
          level_.TurnTo(to, true);
          turned_ = level_.Revision() != before;
        }
      }
    }
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) turning_ = false;
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && (boxing_ || dragging_)) {
      if (boxing_ && ground) {
        // A box under 0.2 units across counts as a click on empty ground: it clears the selection,
        // or keeps it with Shift held.
        if (std::hypot(ground->x - boxFrom_.x, ground->z - boxFrom_.z) < 0.2) {
          if (!io.KeyShift) level_.Select({});
        } else {
          level_.SelectBox(boxFrom_.x, boxFrom_.z, ground->x, ground->z, io.KeyShift);
        }
      }
      boxing_ = dragging_ = false;
    }
  }

  // ---- panels
  void Panels() {
    // Lays the panels out anew each frame from the window's size. At 1360 by 860 the left column
    // takes 300, the right 462.4 and the top view the 597.6 between them; the selection panel gets
    // the 300 of height left below the three fixed ones.
    const ImGuiIO& io = ImGui::GetIO();
    const float w = io.DisplaySize.x, h = io.DisplaySize.y;
    const float left = 300, right = std::max(360.0f, w * 0.34f);
    const float middle = std::max(200.0f, w - left - right);
    const auto place = [](float x, float y, float width, float height) {
      ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
      ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    };
    const float levelHeight = 250, paletteHeight = 215, snapHeight = 95;
    place(0, 0, left, levelHeight);
    LevelPanel();
    place(0, levelHeight, left, paletteHeight);
    PalettePanel();
    place(0, levelHeight + paletteHeight, left, snapHeight);
    SnappingPanel();
    place(0, levelHeight + paletteHeight + snapHeight, left,
          h - levelHeight - paletteHeight - snapHeight);
    SelectionPanel();
    place(left, 0, middle, h);
    // Comes before the game view, so a cursor moved here already places the game camera in the
    // same frame.
    View("Top view (wheel: scroll, Ctrl+wheel: zoom)", topView_, true);
    const float gameHeight = h * 0.5f;
    place(left + middle, 0, right, gameHeight);
    View("Game camera at the cursor", gameView_, false);
    place(left + middle, gameHeight, right, h - gameHeight);
    ImGui::Begin("Details", nullptr, kFixed);
    // The tab calls are ended only when they returned true, unlike Begin, whose End is due in
    // either case.
    if (ImGui::BeginTabBar("details")) {
      if (ImGui::BeginTabItem("Inspector")) {
        InspectorTab();
        ImGui::EndTabItem();
      }
      if (ImGui::BeginTabItem("Objects")) {
        ObjectsTab();
        ImGui::EndTabItem();
      }
      ImGui::EndTabBar();
    }
    ImGui::End();
  }

  void LevelPanel() {
    ImGui::Begin("Level", nullptr, kFixed);
    ImGui::TextUnformatted(session_.relativePath.c_str());
    ImGui::SameLine();
    // Modified() compares the whole document with the saved one, so undoing back to that state
    // shows "(saved)" again.
    ImGui::TextColored(level_.Modified() ? ImVec4(1, 0.75f, 0.3f, 1) : ImVec4(0.5f, 0.8f, 0.5f, 1),
                       level_.Modified() ? "(changed)" : "(saved)");
    if (ImGui::Button("Save  Ctrl+S")) Save();
    ImGui::SameLine();
    ImGui::BeginDisabled(!level_.CanUndo());
    if (ImGui::Button("Undo")) level_.Undo();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!level_.CanRedo());
    if (ImGui::Button("Redo")) level_.Redo();
    ImGui::EndDisabled();
    // An empty inner value is still a request, for the start of the level; assigning std::nullopt
    // would withdraw the request.
    if (ImGui::Button("Play from start  F5")) playFrom_ = std::optional<double>();
    ImGui::SameLine();
    if (ImGui::Button("From cursor  F6")) playFrom_ = std::optional<double>(cursorZ_);
    ImGui::TextDisabled("Escape while playing: back to editing");
    // The track's length: the finish, with the ground, track and rails and what lies beyond.
    if (const auto finish = level_.FinishOf(session_.content.track)) {
      const double from = level_.PositionOf(*finish).z;
      // Read from the level each frame. A typed number counts when Enter is pressed, so half-typed
      // values never stretch the track.
      double z = from;
      ImGui::SetNextItemWidth(90);
      bool stretch =
          ImGui::InputDouble("Finish z", &z, 0, 0, "%.1f", ImGuiInputTextFlags_EnterReturnsTrue);
      // The steps are taken from the finish's real place, not from a number being typed.
      for (const double by : {-10.0, 10.0}) {
        ImGui::SameLine();
        if (ImGui::Button(by < 0 ? "-10" : "+10")) {
          z = from + by;
          stretch = true;
        }
      }
      if (stretch) Stretch(z);
    }
    ImGui::TextDisabled("Cursor z %.1f", cursorZ_);
    if (previewFaults_ > 0)
      ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "The level has content faults: Save lists them");
    if (!status_.empty()) ImGui::TextWrapped("%s", status_.c_str());
    for (const std::string& fault : faults_)
      ImGui::TextColored(ImVec4(1, 0.45f, 0.45f, 1), "%s", fault.c_str());
    ImGui::End();
  }

  // StretchTo returns an empty text on success, which also clears an older message.
  void Stretch(double finishZ) { status_ = level_.StretchTo(finishZ, session_.content.track); }

  void PalettePanel() {
    ImGui::Begin("Palette", nullptr, kFixed);
    ImGui::TextDisabled("Pick, then click the ground; right-click stops");
    const auto& palette = session_.content.palette;
    // Choosing the entry already chosen lets go of it, just as a right click does.
    for (size_t i = 0; i < palette.size(); ++i)
      if (ImGui::Selectable(palette[i].label.c_str(), placing_ == i))
        placing_ = placing_ == i ? std::optional<size_t>() : std::optional<size_t>(i);
    ImGui::End();
  }

  void SnappingPanel() {
    ImGui::Begin("Snapping", nullptr, kFixed);
    ImGui::Checkbox("Lanes (G)", &level_.Snap().lanes);
    // steps and names belong together by index, and the count 6 below must match them. A grid that
    // equals none of the steps is shown as "off" and is not changed until an entry is picked.
    static const float steps[] = {0, 0.25f, 0.5f, 1, 2, 5};
    static const char* names[] = {"off", "0.25", "0.5", "1", "2", "5"};
    int current = 0;
    for (int i = 0; i < 6; ++i)
      if (std::abs(level_.Snap().grid - steps[i]) < 1e-6) current = i;
    ImGui::SetNextItemWidth(100);
    if (ImGui::Combo("Grid", &current, names, 6)) level_.Snap().grid = steps[current];
    ImGui::SameLine();
    static const float angles[] = {0, 5, 15, 45, 90};
    static const char* angleNames[] = {"free", "5", "15", "45", "90"};
    int angle = 0;
    for (int i = 0; i < 5; ++i)
      if (std::abs(level_.Snap().angle - angles[i]) < 1e-6) angle = i;
    ImGui::SetNextItemWidth(70);
    if (ImGui::Combo("Turn", &angle, angleNames, 5)) level_.Snap().angle = angles[angle];
    ImGui::End();
  }

  void SelectionPanel() {
    ImGui::Begin("Selection", nullptr, kFixed);
    const auto& selection = level_.Selection();
    ImGui::Text("%zu selected", selection.size());
    if (selection.size() == 1) {
      const size_t i = selection.front();
      ImGui::Text("%s", level_.NameOf(i).c_str());
      ImGui::TextDisabled("%s", level_.TemplateOf(i).c_str());
      const Point p = level_.PositionOf(i);
      float xz[2] = {static_cast<float>(p.x), static_cast<float>(p.z)};
      if (ImGui::InputFloat2("x, z", xz, "%.2f", ImGuiInputTextFlags_EnterReturnsTrue))
        level_.MoveTo(xz[0], xz[1]);
      float yaw = static_cast<float>(level_.YawOf(i));
      // A typed yaw is taken exactly, without the angle step.
      if (ImGui::InputFloat("yaw", &yaw, 0, 0, "%.1f", ImGuiInputTextFlags_EnterReturnsTrue))
        level_.TurnTo(yaw, true);
    }
    ImGui::BeginDisabled(selection.empty());
    if (ImGui::Button("Turn -15  Q")) level_.Rotate(-15);
    ImGui::SameLine();
    if (ImGui::Button("Turn +15  E")) level_.Rotate(15);
    ImGui::TextDisabled("Drag the blue handle (or R+drag): turn");
    if (ImGui::Button("Copy")) level_.Copy();
    ImGui::SameLine();
    if (ImGui::Button("Delete")) level_.Delete();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!level_.CanPaste());
    // cursorZ_ keeps the last ground position under the pointer in the top view, so it still holds
    // a useful place while the mouse is over this button.
    if (ImGui::Button("Paste at cursor")) level_.Paste({0, 0, cursorZ_});
    ImGui::EndDisabled();
    ImGui::TextDisabled("Click: select, Shift: add, drag: move");
    ImGui::TextDisabled("Drag on the ground: box select");
    ImGui::TextDisabled("Arrows: nudge, Del: delete");
    ImGui::TextDisabled("Ctrl+C/V copy, paste; Ctrl+Z/Y");
    ImGui::End();
  }

  void ObjectsTab() {
    ImGui::BeginChild("objects");
    for (size_t i = 0; i < level_.ObjectCount(); ++i) {
      const Point p = level_.PositionOf(i);
      // The index after ## is hidden but makes the widget's ID unique, so two objects named "Rock"
      // can each be clicked.
      const std::string label = level_.NameOf(i) + "##" + std::to_string(i);
      if (ImGui::Selectable(label.c_str(), Selected(i))) {
        if (ImGui::GetIO().KeyShift)
          level_.Toggle(i);
        else
          level_.Select({i});
        // Puts the object somewhat below the middle of the top view, with more of the track ahead
        // visible: an object at z 100 seen from height 42 centres the view on z 112.6.
        if (level_.Pickable(i)) topZ_ = p.z + topHeight_ * 0.3;
      }
      if (level_.Pickable(i)) {
        ImGui::SameLine(ImGui::GetWindowWidth() * 0.6f);
        ImGui::TextDisabled("%.1f, %.1f", p.x, p.z);
      }
    }
    ImGui::EndChild();
  }

  // ---- the inspector: every field of the selected object, as the registry describes it
  const Json* TemplateRoot(const std::string& path) {
    // The first request adds an empty entry and fills it if the file can be read, so a failure is
    // remembered as well and the disk is not asked again each frame. Map entries do not move, so
    // the returned pointer survives later additions.
    if (path.empty()) return nullptr;
    auto [it, added] = templates_.try_emplace(path);
    if (added) {
      std::string why;
      if (const auto file = session_.library.ResolveResource(path, why))
        it->second = ReadJsonFile(*file, why);
    }
    return it->second ? &*it->second : nullptr;
  }

  void InspectorTab() {
    const auto& selection = level_.Selection();
    if (selection.size() != 1) {
      ImGui::TextDisabled(selection.empty() ? "Select an object to see its fields"
                                            : "One object at a time");
      return;
    }
    const size_t index = selection.front();
    // Inspected anew each frame, so a drag, an undo or a refused change is reflected without
    // further notice.
    const ObjectView view =
        inspector_.Inspect(level_.ObjectAt(index), TemplateRoot(level_.TemplateOf(index)));
    ImGui::BeginChild("fields");
    ImGui::PushItemWidth(-130);
    for (const FieldView& field : view.fields) Field(index, field, false);
    for (size_t c = 0; c < view.components.size(); ++c) {
      const ComponentView& component = view.components[c];
      // The number after ## tells two components of the same type apart.
      const std::string header = component.type +
                                 (component.fromTemplate ? "  (the template's)" : "") + "##" +
                                 std::to_string(c);
      if (!ImGui::CollapsingHeader(header.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
      // Components that come from the template are shown read-only, as the level's file does not
      // hold them.
      for (const FieldView& field : component.fields) Field(index, field, component.fromTemplate);
    }
    ImGui::PopItemWidth();
    ImGui::EndChild();
  }

  // One field's widget; a change is set through the checks, and a refused one shows why.
  void Field(size_t index, const FieldView& field, bool readOnly) {
    // The pointer gives widgets with equal labels IDs of their own; a field without a pointer
    // falls back to its name.
    ImGui::PushID(field.pointer.empty() ? field.name.c_str() : field.pointer.c_str());
    ImGui::BeginDisabled(readOnly);
    const ImVec4 faint(0.6f, 0.6f, 0.6f, 1);
    if (!field.given) ImGui::PushStyleColor(ImGuiCol_Text, faint);
    const char* label = field.name.c_str();
    // The widgets below only record the new value here; it reaches the level in one place further
    // down, through Set.
    std::optional<Json> changed;
    using Kind = FieldView::Kind;
    const Json& v = field.value;
    switch (field.kind) {
      case Kind::Boolean: {
        bool on = v.is_boolean() && v.get<bool>();
        if (ImGui::Checkbox(label, &on)) changed = on;
        break;
      }
      case Kind::Number: {
        double number = v.is_number() ? v.get<double>() : 0.0;
        // A number the file wrote as an integer stays one if the new value is whole: 3 changed to
        // 4 is written as 4, to 4.5 as 4.5. One written as 3.0 stays a floating-point number.
        if (ImGui::InputDouble(label, &number, 0, 0, "%.6g", ImGuiInputTextFlags_EnterReturnsTrue))
          changed = v.is_number_integer() && number == std::round(number)
                        ? Json(static_cast<long>(number))
                        : Json(number);
        break;
      }
      case Kind::Choice: {
        // The value may be a name or an index into the choices: 1 among "A" and "B" shows "B".
        // Picking an entry stores its name.
        std::string current = v.is_string() ? v.get<std::string>() : v.dump();
        if (v.is_number_unsigned() && v.get<size_t>() < field.choices.size())
          current = field.choices[v.get<size_t>()];
        if (ImGui::BeginCombo(label, current.c_str())) {
          for (const std::string& choice : field.choices)
            if (ImGui::Selectable(choice.c_str(), choice == current)) changed = choice;
          ImGui::EndCombo();
        }
        break;
      }
      case Kind::Numbers:
        if (v.is_array() && v.size() == field.count &&
            std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
          // Room for four numbers, so a field of this kind must not have a larger count.
          double numbers[4] = {};
          for (size_t i = 0; i < field.count; ++i) numbers[i] = v[i].get<double>();
          if (ImGui::InputScalarN(label, ImGuiDataType_Double, numbers,
                                  static_cast<int>(field.count), nullptr, nullptr, "%.6g",
                                  ImGuiInputTextFlags_EnterReturnsTrue)) {
            Json out = v;
            // Whole numbers the file wrote as integers stay integers.
            for (size_t i = 0; i < field.count; ++i)
              out[i] = v[i].is_number_integer() && numbers[i] == std::round(numbers[i])
                           ? Json(static_cast<long>(numbers[i]))
                           : Json(numbers[i]);
            changed = out;
          }
          break;
        }
        // A value of another shape, such as a missing one or an array of another length, is edited
        // as JSON text instead.
        [[fallthrough]];
      case Kind::Text:
      case Kind::Value: {
        // Text as it is; anything else as its JSON, parsed when Enter takes it.
        const bool plain = field.kind == Kind::Text && (v.is_string() || v.is_null());
        // The widget keeps what is typed while it is active; this is what it starts from.
        std::string text = v.is_null() ? "" : plain ? v.get<std::string>() : v.dump();
        // Enter in an empty box whose field has no value is no change. Emptying a text field that
        // had one stores an empty string; it does not remove the key.
        if (ImGui::InputTextWithHint(label, "(not given)", &text,
                                     ImGuiInputTextFlags_EnterReturnsTrue) &&
            (!text.empty() || !v.is_null())) {
          if (plain) {
            changed = text;
          } else {
            std::string why;
            // Text that does not parse leaves the level untouched, and the reason is kept for
            // display under this field.
            changed = ParseFieldValue(text, why);
            if (!changed) {
              refused_ = why;
              refusedPointer_ = field.pointer;
            }
          }
        }
        break;
      }
    }
    // A right click on a field the file gives offers to take it out: back to its default.
    bool remove = false;
    if (!readOnly && field.given && ImGui::BeginPopupContextItem("field")) {
      remove = ImGui::MenuItem("Remove from the file (back to the default)");
      ImGui::EndPopup();
    }
    if (!field.given) ImGui::PopStyleColor();
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered() && !field.description.empty())
      ImGui::SetTooltip("%s%s", field.description.c_str(),
                        readOnly      ? "\n(the template's: change it there)"
                        : field.given ? "\n(right click: remove from the file)"
                                      : "\n(not in the file: the default shown)");
    if ((changed || remove) && !readOnly) {
      // Set applies the value only if it brings no new fault and returns the reason otherwise. An
      // accepted change returns an empty text and so clears the last refusal.
      refused_ = level_.Set(index, field.pointer, remove ? std::nullopt : changed, session_.library,
                            session_.relativePath);
      refusedPointer_ = refused_.empty() ? "" : field.pointer;
    }
    if (!refused_.empty() && refusedPointer_ == field.pointer) {
      ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.45f, 0.45f, 1));
      ImGui::TextWrapped("Refused: %s", refused_.c_str());
      ImGui::PopStyleColor();
    }
    ImGui::PopID();
  }

  void Shortcuts() {
    const ImGuiIO& io = ImGui::GetIO();
    // While a text field has the keyboard, letters such as Q, E and G are typing and must not turn
    // objects or switch the lanes.
    if (io.WantTextInput) return;
    const auto pressed = [](SDL_Scancode key) {
      return ImGui::IsKeyPressed(static_cast<ImGuiKey>(key));
    };
    // With lanes on, a sideways nudge is 2, the distance between the default lanes. Otherwise it
    // is the grid step, but at least 0.25, so the arrows still move things when the grid is off.
    const double lane = level_.Snap().lanes ? 2 : std::max(level_.Snap().grid, 0.25);
    const double step = std::max(level_.Snap().grid, 0.25);
    // The Ctrl combinations return early, so none of them sets off a plain key's action as well.
    if (io.KeyCtrl) {
      if (pressed(SDL_SCANCODE_Z)) io.KeyShift ? level_.Redo() : level_.Undo();
      if (pressed(SDL_SCANCODE_Y)) level_.Redo();
      if (pressed(SDL_SCANCODE_C)) level_.Copy();
      if (pressed(SDL_SCANCODE_V) && level_.CanPaste()) level_.Paste({0, 0, cursorZ_});
      if (pressed(SDL_SCANCODE_S)) Save();
      return;
    }
    if (pressed(SDL_SCANCODE_DELETE) || pressed(SDL_SCANCODE_BACKSPACE)) level_.Delete();
    if (pressed(SDL_SCANCODE_Q)) level_.Rotate(-15);
    if (pressed(SDL_SCANCODE_E)) level_.Rotate(15);
    if (pressed(SDL_SCANCODE_G)) level_.Snap().lanes = !level_.Snap().lanes;
    if (pressed(SDL_SCANCODE_LEFT)) level_.Move(-lane, 0);
    if (pressed(SDL_SCANCODE_RIGHT)) level_.Move(lane, 0);
    // The finish alone takes the track with it, as a drag of it does.
    for (const double dz : {step, -step})
      if (pressed(dz > 0 ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN)) {
        if (FinishAlone())
          Stretch(level_.PositionOf(level_.Selection().front()).z + dz);
        else
          level_.Move(0, dz);
      }
    if (pressed(SDL_SCANCODE_ESCAPE)) {
      // The first Escape stops placing and keeps the selection; the next one clears the selection.
      if (placing_)
        placing_.reset();
      else
        level_.Select({});
    }
    if (pressed(SDL_SCANCODE_F5)) playFrom_ = std::optional<double>();
    if (pressed(SDL_SCANCODE_F6)) playFrom_ = std::optional<double>(cursorZ_);
  }

  void Save() {
    // The faults and the marked object are replaced on each attempt, so a successful save removes
    // the marks of an earlier failed one.
    const SaveResult saved = level_.Save(session_.file, session_.library, session_.relativePath);
    faults_ = saved.faults;
    faultObject_ = saved.faultObject;
    if (!saved.faults.empty()) {
      status_ = "Not saved: " + std::to_string(saved.faults.size()) +
                " content faults (the object of the first is selected)";
      if (saved.faultObject) topZ_ = level_.PositionOf(*saved.faultObject).z + topHeight_ * 0.3;
      return;
    }
    if (!saved.written) {
      status_ = "Not saved: " + saved.writeError;
      return;
    }
    status_ = "Saved " + session_.file.string();
    // The level's file is already written at this point. A failure to register does not undo that
    // and is added to the message.
    if (session_.registerOnSave)
      if (std::string why = RegisterLevel(session_.library.Root(), session_.relativePath);
          !why.empty())
        status_ += "; not in the build list: " + why;
  }

  // ---- playing: the real game in this window, on a copy of the document
  void Play(std::optional<double> from) {
    // From a given z, a changed copy is made for playing; the editor's own document is not touched
    // in either case.
    const Json document = from ? PlayableFrom(level_, session_.content, *from) : level_.Document();
    // A fresh library and a fresh save: the level is the build list's first, which a new
    // player plays first.
    engine::ContentLibrary library(session_.library.Root());
    library.ProvideScene(session_.relativePath, document);
    std::vector<engine::SceneEntry> list = library.LoadBuildList();
    auto entry = library.LoadSceneEntry(session_.relativePath);
    // The level takes the place of index 1, right after the start-up scene, so the list needs two
    // entries at least. This return comes before the preview or the window is changed, so editing
    // simply goes on.
    if (!entry || list.size() < 2) {
      faults_ = library.Faults();
      status_ = "Cannot play: the content has faults";
      return;
    }
    list[1] = std::move(*entry);
    // One game at a time: the game's managers are reached through statics.
    preview_.reset();
    session_.resetGame();
    // Remembered so that the editor's size can be restored after the game.
    int width = 0, height = 0;
    SDL_GetWindowSize(window_.Handle(), &width, &height);
    // A phone's shape while playing.
    SDL_SetWindowSize(window_.Handle(), 540, 960);
    // Stops SDL from also reporting each touch as a mouse event while the game runs; it is
    // switched back on for the panels afterwards.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    {
      // The scope destroys the window host, then the game, then the save folder, in reverse order
      // of declaration, and all before the statics are reset below. The library lies outside it
      // because the game uses it to the end.
      ScratchDir save;
      const engine::RenderTarget t = window_.Target();
      engine::Host game({.saveDir = save.path(), .screenWidth = t.width, .screenHeight = t.height});
      game.world().Service<engine::Resources>().Library(&library);
      game.world().Service<engine::AudioDevice>().Open(engine::AudioOutput::Default);
      engine::WindowHost play(game.world(), window_, {});
      game.Start(std::move(list));
      play.Run(std::nullopt);
    }
    session_.resetGame();
    // The game had the keyboard: what the panels last saw held (F5 itself) is up by now.
    ImGuiIO& io = ImGui::GetIO();
    std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetWindowSize(window_.Handle(), width, height);
    status_ = from ? "Played from z " + std::to_string(static_cast<int>(*from)) : "Played";
    // The complement can never equal the revision itself, so the next round is sure to rebuild the
    // preview that was dropped for the game.
    previewRevision_ = ~level_.Revision();
  }

  EditorSession& session_;
  LevelDocument& level_;
  engine::Window& window_;
  engine::Renderer renderer_;
  // Declared before preview_, so it is destroyed after it and the folder outlasts the host that
  // uses it.
  ScratchDir previewDir_;
  std::unique_ptr<engine::Host> preview_;
  uint64_t previewRevision_ = ~0ull;
  size_t previewFaults_ = 0;
  ViewTarget topView_, gameView_;
  const Inspector inspector_;
  // Templates' objects by path, read once, for what an instance's fields default to.
  std::map<std::string, std::optional<Json>> templates_;
  // Why the inspector's last change was refused, and the field it was for.
  std::string refused_, refusedPointer_;
  // The top view's centre along the track, its camera height (8 to 160 by the wheel), and the
  // track position that the game view, pasting and playing from the cursor use.
  double topZ_ = 20, topHeight_ = 42, cursorZ_ = 0;
  std::optional<size_t> placing_;
  std::optional<ImVec2> mouse_;
  // What the held left button is doing. moved_ and turned_ tell whether the present drag has
  // already made an undo step, which the next change of the same drag replaces.
  bool dragging_ = false, moved_ = false, boxing_ = false, turning_ = false, turned_ = false;
  // Ground points taken at the press: where a drag began, where the first selected object stood
  // then, and the box's first corner.
  Point dragFrom_, anchor_, boxFrom_;
  // The outer value says that a play was asked for; the inner one is the z to start from, or empty
  // for the level's start.
  std::optional<std::optional<double>> playFrom_;
  std::string status_;
  std::vector<std::string> faults_;
  std::optional<size_t> faultObject_;
};

}  // namespace

}  // namespace editor

// The window editor's entry point, with C linkage. It sets up the window, then ImGui and its two
// backends, runs the editor and takes them down in reverse. Returns the editor's code, or 1 when a
// standard exception ends it, so such an exception does not cross the C boundary.
extern "C" int runner_edit_level(editor::EditorSession& session) {
  try {
    engine::Window window({.title = "Runner level editor: " + session.relativePath,
                           .width = 1360,
                           .height = 860,
                           .offscreen = session.offscreen});
    // A finger on a touch screen works the panels and the views as the mouse does.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the layout is the editor's own; nothing written where it runs
    const std::filesystem::path font = engine::TextCache::FindFont();
    io.Fonts->AddFontFromFileTTF(font.c_str(), 15.0f);
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.Context());
    // The shader version has to suit the context that was created, OpenGL ES or desktop OpenGL.
    ImGui_ImplOpenGL3_Init(window.IsGles() ? "#version 300 es" : "#version 330 core");
    int code = 0;
    {
      // The inner scope ends the editor with its framebuffers, renderer and preview while the
      // window's context and ImGui are still alive.
      editor::EditorWindow editor(session, window);
      code = editor.Run();
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return code;
  } catch (const std::exception& e) {
    std::cerr << "runner: cannot open the editor's window (" << e.what()
              << "); set DISPLAY or WAYLAND_DISPLAY, or edit with --edit-script\n";
    return 1;
  }
}
