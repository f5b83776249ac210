/*
 * Shows looping hand-gesture hints with an instruction text: a tap, a drag in a direction, a drag
 * between two points and a circle. Each start first clears away the previous hint, then fades the
 * panel in, sets the text and starts either a looping tween sequence (`seq`) or the circle
 * routine; EndTutorial fades the hint out again. Points are passed around in canvas units and
 * multiplied by CanvasScale() where a world position is set, while drags convert them to anchored
 * positions instead.
 */
#include "template/TutorialPanel.h"

#include "core/Mathf.h"
#include "platform/Entity.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "template/CameraManager.h"
#include "template/UIManager.h"

#include <cctype>
#include <cmath>

using TamberTemplate::CameraManager;
using TamberTemplate::UIManager;

namespace {

// `text` in capitals, written over `upper` (whose room is kept from one hint to the next).
void UpperCaseInto(std::string_view text, std::string& upper) {
    upper.assign(text);
    for (char& c : upper) {
        // The cast to unsigned char is required: std::toupper has undefined behaviour for a
        // negative value other than EOF, which a plain char can hold. Conversion goes byte by
        // byte, so a multi-byte character is not handled as one letter.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
}

// The half-transparent white is the hand lifted off the screen, full white the hand pressing; the
// clear one hides the hand on its way back to the start of a drag.
const Color HALF_WHITE{1.0f, 1.0f, 1.0f, 0.5f};
const Color CLEAR_WHITE{1.0f, 1.0f, 1.0f, 0.0f};

} // namespace

void TutorialPanel::OnStart() {
    if (RectTransform* text = TextRect()) {
        // Kept so that a hint started with resetTextPos can undo an earlier SetTextPos.
        defTextPos = text->anchoredPosition();
    }
    if (UIManager* hub = UIManager::instance.Get()) {
        halfScreen = hub->canvasSize * 0.5f;
        if (halfScreen == Vector2::zero) {
            Log::Warning("TutorialPanel on \"" + name() +
                         "\": the UIManager has not stored the canvas size yet (it must come before the "
                         "tutorial panel in the scene); texts and circles use a zero canvas");
        }
    } else {
        Log::Error("TutorialPanel on \"" + name() + "\": no UIManager exists, so the canvas size is 0");
    }
}

RectTransform* TutorialPanel::HandRect() const {
    RectTransform* rect = hand ? hand->rectTransform() : nullptr;
    if (rect == nullptr) {
        Log::Error("TutorialPanel on \"" + name() + "\" has no hand image with a RectTransform");
    }
    return rect;
}

RectTransform* TutorialPanel::TextRect() const {
    RectTransform* rect = instruction ? instruction->rectTransform() : nullptr;
    if (rect == nullptr) {
        Log::Error("TutorialPanel on \"" + name() + "\" has no instruction text with a RectTransform");
    }
    return rect;
}

// ---------------------------------------------------------------------------------------------
// Shared steps

void TutorialPanel::EnsureActive() {
    // A one-shot tutorial's fade-out leaves the panel switched off; the hint that follows in the
    // same scene needs it on (its circle routine runs on this panel).
    if (!entity().activeSelf()) {
        entity().SetActive(true);
    }
}

// Undoes CloseHand, which switches off the hand object by itself; without this the next hint would
// animate an inactive hand.
void TutorialPanel::CheckHandStatus() {
    if (hand && !hand->entity().activeSelf()) {
        hand->entity().SetActive(true);
    }
}

// True means that both the hand and the text have a rect, so callers may dereference HandRect()
// afterwards. On false the panel may have been switched on, but the previous hint is untouched.
bool TutorialPanel::Prepare(const std::string& text, bool resetTextPos) {
    EnsureActive();
    RectTransform* handRect = HandRect();
    RectTransform* textRect = TextRect();
    if (handRect == nullptr || textRect == nullptr) {
        return false;
    }
    // A circle routine left running would overwrite the hand's position each frame and fight the
    // new gesture.
    StopCircleAnim();
    CheckHandStatus();
    Tweens::CompleteAll(&handRect->transform(), false);
    Tweens::KillAll(&handRect->transform(), false);
    seq.Kill();
    // SmoothFade kills the fade in progress on the group, so a fade-out that would have switched
    // the panel off can no longer do so under the new hint.
    SmoothFade(1.0f, 0.5f);
    UpperCaseInto(text, instructionText_);
    instruction->SetText(instructionText_);
    if (resetTextPos) {
        textRect->SetAnchoredPosition(defTextPos);
    }
    return true;
}

void TutorialPanel::SetTextPos(Vector2 pos) {
    RectTransform* textRect = TextRect();
    if (textRect == nullptr) {
        return;
    }
    const Vector2 size = textRect->size();
    const Vector2 canvas = canvasSize();
    // Keeps the whole text on the canvas, plus 200 units clear at the bottom. For a text of 400 by
    // 100 on a canvas of 1080 by 1920 the range is (200, 250) to (880, 1870), so a request for
    // (50, 100) ends at (200, 250).
    const Vector2 min{size.x / 2.0f, size.y / 2.0f + 200.0f};
    const Vector2 max{canvas.x - size.x / 2.0f, canvas.y - size.y / 2.0f};
    textRect->SetPosition(Vector3(Inside(min, max, pos) * CanvasScale()));
}

Vector2 TutorialPanel::Inside(Vector2 min, Vector2 max, Vector2 check) {
    // Gives a result even when the range is reversed, as for a text wider than the canvas: with lo
    // 600 and hi 480, a value of 500 becomes 600 and 700 becomes 480. std::clamp is undefined for
    // such a range.
    auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    return {clamp(check.x, min.x, max.x), clamp(check.y, min.y, max.y)};
}

void TutorialPanel::StopCircleAnim() {
    // Cleared even when no circle is running: a flag left by EndTutorial would make the next
    // circle quit on its first round, while the alpha is still 0.
    circleEnding_ = false;
    if (circleRoutine) {
        StopRoutine(circleRoutine);
        circleRoutine = {};
    }
}

// Leaves `out` unwritten when it returns false, so callers must test the result.
bool TutorialPanel::ViewportPoint(const Transform& target, Vector2& out) const {
    Camera* cam = CameraManager::instance ? CameraManager::instance->cam.Get() : nullptr;
    if (cam == nullptr) {
        Log::Error("TutorialPanel on \"" + name() + "\": no CameraManager camera to place the hand over \"" +
                   target.entity().name() + "\"");
        return false;
    }
    const Vector3 v = cam->WorldToViewportPoint(target.position());
    // Viewport coordinates run from 0 to 1 across the view, so (0.5, 0.25) on a canvas of 1080 by
    // 1920 becomes (540, 480).
    out = Vector2::Scale({v.x, v.y}, canvasSize());
    return true;
}

bool TutorialPanel::ScreenPoint(const Transform& target, Vector2& out) const {
    Camera* cam = CameraManager::instance ? CameraManager::instance->cam.Get() : nullptr;
    if (cam == nullptr) {
        Log::Error("TutorialPanel on \"" + name() + "\": no CameraManager camera to place the hand over \"" +
                   target.entity().name() + "\"");
        return false;
    }
    const Vector3 s = cam->WorldToScreenPoint(target.position());
    // Pixels divided by the canvas scale give canvas units: at a scale of 1.5 the pixel (810, 300)
    // becomes (540, 200).
    out = Vector2(s.x, s.y) / CanvasScale();
    return true;
}

Vector2 TutorialPanel::WorldXY(const RectTransform& rect) {
    const Vector3 p = rect.transform().position();
    // Uses the scale of the canvas that the given rect belongs to, which need not be this panel's.
    return Vector2(p.x, p.y) / Canvas::ScaleFactorOf(rect.transform());
}

float TutorialPanel::CanvasScale() const {
    return Canvas::ScaleFactorOf(transform());
}

Vector2 TutorialPanel::ViewportOffset(Vector2 offset) const {
    // An offset with both parts strictly between -1 and 1 is taken as a share of the canvas,
    // anything else as canvas units. On 1080 by 1920, (0.1, -0.05) becomes (108, -96), while (20,
    // 0) and (1, 0) come back unchanged.
    const bool fraction =
        offset != Vector2::zero && offset.x > -1.0f && offset.x < 1.0f && offset.y > -1.0f && offset.y < 1.0f;
    return fraction ? Vector2::Scale(offset, canvasSize()) : offset;
}

// ---------------------------------------------------------------------------------------------
// The four cores

void TutorialPanel::StartTutorialTap(Vector2 pos, Vector2 offset, const std::string& tutS,
                                     bool resetTextPos) {
    if (!Prepare(tutS, resetTextPos)) {
        return;
    }
    Tweens::PunchScale(instruction->transform(), Vector3::one * 0.2f, 1.0f, 2, 1.0f)
        .SetLoops(-1, LoopType::Restart);
    // The offset nudges the hand off the point it taps (the text stays placed by the point).
    const Vector2 at = (pos + offset) * CanvasScale();
    Transform& handT = hand->transform();
    handT.SetPosition({at.x, at.y, 0.0f});
    hand->SetColor(HALF_WHITE);
    handT.SetLocalScale(Vector3::one * 1.3f);
    // The hand shrinks from 1.3 to 1 and turns opaque in half a second, and Yoyo plays the same
    // step backwards as the release, so one tap takes a second.
    seq = Tweens::Sequence()
              .Append(Tweens::ColorTo(*hand, Color::white, 0.5f))
              .Join(Tweens::Scale(handT, 1.0f, 0.5f))
              .SetLoops(-1, LoopType::Yoyo);
}

void TutorialPanel::StartTutorialDrag(Vector2 pivot, DragDir dir, const std::string& tutorialS,
                                      float dragPower, bool resetTextPos) {
    if (!Prepare(tutorialS, resetTextPos)) {
        return;
    }
    RectTransform& handRect = *HandRect();
    // An anchored position counts from the anchor, so the anchor's place on the canvas is taken
    // off. On 1080 by 1920 with an anchor centre of (0.5, 0.5), a pivot of (540, 480) becomes (0,
    // -480); a drag to the right with power 0.25 then ends at (270, -480).
    const Vector2 p = pivot - Vector2::Scale(canvasSize(), handRect.anchorCentre());
    handRect.SetAnchoredPosition(p);
    // The drag spans a share of the screen, in the canvas units the anchored position is in.
    const Vector2 span = canvasSize();
    Vector2 e;
    switch (dir) {
    case DragDir::Up:
        e = p + Vector2(0.0f, span.y * dragPower);
        break;
    case DragDir::Right:
        e = p + Vector2(span.x * dragPower, 0.0f);
        break;
    case DragDir::Down:
        e = p - Vector2(0.0f, span.y * dragPower);
        break;
    case DragDir::Left:
        e = p - Vector2(span.x * dragPower, 0.0f);
        break;
    default:
        e = Vector2::zero;
        break;
    }
    LoopDrag(handRect, p, e, HALF_WHITE, 1.0f);
}

void TutorialPanel::StartTutorialDrag(Vector2 first, Vector2 last, const std::string& tutS,
                                      bool resetTextPos) {
    if (!Prepare(tutS, resetTextPos)) {
        return;
    }
    RectTransform& handRect = *HandRect();
    const Vector2 anchorOffset = Vector2::Scale(canvasSize(), handRect.anchorCentre());
    const Vector2 p1 = first - anchorOffset;
    const Vector2 p2 = last - anchorOffset;
    handRect.SetAnchoredPosition(p1);
    // The hand is invisible on the way back and returns in 0.1 seconds, so only the movement from
    // first to last is seen.
    LoopDrag(handRect, p1, p2, CLEAR_WHITE, 0.1f);
}

void TutorialPanel::LoopDrag(RectTransform& handRect, Vector2 from, Vector2 to, Color released,
                             float returnSeconds) {
    hand->SetColor(HALF_WHITE);
    Transform& handT = hand->transform();
    handT.SetLocalScale(Vector3::one * 1.3f);
    // One round is press (0.5 s), drag (1 s), release (0.5 s) and return. With returnSeconds at 1
    // it lasts 3 seconds, with 0.1 it lasts 2.1. Each Join runs alongside the Append before it.
    seq = Tweens::Sequence()
              .Append(Tweens::ColorTo(*hand, Color::white, 0.5f))
              .Join(Tweens::Scale(handT, 1.0f, 0.5f))
              .Append(Tweens::AnchorPos(handRect, to, 1.0f))
              .Append(Tweens::ColorTo(*hand, released, 0.5f))
              .Join(Tweens::Scale(handT, 1.3f, 0.5f))
              .Append(Tweens::AnchorPos(handRect, from, returnSeconds))
              .SetLoops(-1, LoopType::Restart);
}

// Makes room in both the kept string and the text component, so that later hints of up to this
// length need not grow the string.
void TutorialPanel::ReserveInstruction(std::size_t length) {
    instructionText_.reserve(length);
    if (instruction) {
        instruction->ReserveText(length);
    }
}

void TutorialPanel::StartTutorialCircle(RectTransform* circleTransform, const std::string& tutorialS,
                                        float circleSpeed, bool resetTextPos) {
    EnsureActive();
    RectTransform* handRect = HandRect();
    RectTransform* textRect = TextRect();
    if (handRect == nullptr || textRect == nullptr) {
        return;
    }
    CheckHandStatus();
    Tweens::CompleteAll(&handRect->transform(), false);
    Tweens::KillAll(&handRect->transform(), false);
    seq.Kill();
    SmoothFade(1.0f, 0.5f);
    UpperCaseInto(tutorialS, instructionText_);
    instruction->SetText(instructionText_);
    if (resetTextPos) {
        textRect->SetAnchoredPosition(defTextPos);
    }
    // Without a circle transform the hand goes round the middle of the canvas. With one, its
    // position is first brought to canvas units by its own canvas's scale and then to world units
    // by this panel's.
    const Vector2 centre =
        (circleTransform != nullptr ? WorldXY(*circleTransform) : halfScreen) * CanvasScale();
    handRect->SetPosition({centre.x, centre.y, 0.0f});
    hand->SetColor(Color::white);
    // The old routine must end before the new one starts, or two would move the same hand. The
    // hand is placed first because CircleHand takes its anchored position as the centre.
    StopCircleAnim();
    circleRoutine = StartRoutine(CircleHand(200.0f, circleSpeed));
}

Routine TutorialPanel::CircleHand(float radius, float speed) {
    Ref<RectTransform> handRect = hand ? hand->rectTransform() : nullptr;
    if (!handRect) {
        co_return;
    }
    const Vector2 centre = handRect->anchoredPosition();
    float angle = 0.0f;
    // Tested on each round, since the hand can disappear while the routine waits for the next
    // frame.
    while (handRect) {
        // Faded out for good: nothing sees the hand until a start replaces the circle.
        if (const CanvasGroup* g = group(); circleEnding_ && g != nullptr && g->alpha() <= 0.0f) {
            // The routine is about to end by itself, so its handle is dropped and StopCircleAnim
            // finds nothing left to stop.
            circleRoutine = {};
            co_return;
        }
        const float radians = angle * Mathf::Deg2Rad;
        handRect->SetAnchoredPosition(centre + Vector2(std::cos(radians), std::sin(radians)) * radius);
        // The real frame time: the steering hint slows the game while the hand keeps its pace.
        angle = std::fmod(angle + speed * Time::unscaledDeltaTime(), 360.0f);
        co_await NextFrame();
    }
}

// ---------------------------------------------------------------------------------------------
// Ending

bool TutorialPanel::EndTutorial(bool force) {
    // IsVisible needs an alpha of about 1, so during the half-second fade-in a call without force
    // is refused and the hint stays; the return value tells the caller which happened.
    if (!IsVisible() && !force) {
        return false;
    }
    SmoothFade(0.0f, 0.5f);
    // The circle is not stopped here but goes on through the fade, and CircleHand leaves its loop
    // once the alpha reaches 0. The panel object itself stays active.
    circleEnding_ = true;
    if (RectTransform* handRect = HandRect()) {
        Tweens::KillAll(&handRect->transform(), false);
    }
    return true;
}

// Hides only the hand and leaves the text showing; the next start brings the hand back through
// CheckHandStatus.
void TutorialPanel::CloseHand() {
    if (hand) {
        hand->entity().SetActive(false);
    }
}

void TutorialPanel::Describe(TypeBuilder<TutorialPanel>& t) {
    t.Field("hand", &TutorialPanel::hand).Field("instruction", &TutorialPanel::instruction);
}

static ComponentRegistration<TutorialPanel> registration("TutorialPanel");
