// Runs the desktop backend on a real (virtual) X server: the window the game
// would draw into, and SDL input turned into the game's callbacks.
#include "platform/RendererProbe.h"
#include "platform/ovtv.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// One record for the three kinds of callback, so their order can be checked in a single list. 's'
// keeps the message type in a, 'k' keeps the key code in a and the condition in b, and 'p' uses
// the named fields. What a kind doesn't use stays 0, which lets whole records be compared.
struct Call {
    char kind;
    int a, b, key, condition, eventType, amount;
    bool operator==(Call const& o) const
    {
        return kind == o.kind && a == o.a && b == o.b && key == o.key && condition == o.condition &&
               eventType == o.eventType && amount == o.amount;
    }
};

// Lets gtest print the records when two lists differ. It stands in the same namespace as Call so
// that it is found through its argument.
std::ostream& operator<<(std::ostream& out, Call const& c)
{
    return out << "{" << c.kind << " " << c.a << "," << c.b << " key " << c.key << " cond " << c.condition
               << " type " << c.eventType << " amount " << c.amount << "}";
}

// Shared by the callbacks, which are plain functions. Tests clear it once start-up is over.
std::vector<Call> sCalls;

int onMessage(int type, ...)
{
    sCalls.push_back({'s', type, 0, 0, 0, 0, 0});
    return 0;
}

int onKey(int keyCode, int condition, void*)
{
    // The condition goes into b here, not into the field of that name; the expected records below
    // are filled the same way.
    sCalls.push_back({'k', keyCode, condition, 0, 0, 0, 0});
    return 1;
}

int onPointer(int x, int y, int keyCode, int condition, void* extraInfo)
{
    // Read without a null check, so the backend has to supply this information with each pointer
    // call.
    OVTV_SYSTEM_EVENT_INFO const* info = static_cast<OVTV_SYSTEM_EVENT_INFO const*>(extraInfo);
    sCalls.push_back({'p', x, y, keyCode, condition, info->eventType, info->amount});
    return 1;
}

void onMedia(OVTV_CHANNEL, int) {}

// The event is zeroed first so that fields not set here hold no leftovers. SDL copies it into its
// queue, so the local may go out of scope; the other push helpers work the same way.
void pushButton(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void pushMotion(Uint32 state, int x, int y)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.state = state;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void pushWheel(int amount, Uint32 direction)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = amount;
    event.wheel.direction = direction;
    SDL_PushEvent(&event);
}

void pushKey(Uint32 type, SDL_Keycode sym)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.keysym.sym = sym;
    SDL_PushEvent(&event);
}

TEST(DesktopBackend, OpensAWindowForEglAndTurnsInputIntoCallbacks)
{
    // Without an X display there is no window to open, so the test is skipped and not failed.
    char const* display = getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        GTEST_SKIP() << "no X display";
    char name[] = "varno";
    char desktop[] = "--desktop";
    char* argv[] = {name, desktop};
    OVTV_SYSTEM_CALLBACKS callbacks = {&onMessage, &onKey, &onPointer};
    // A refusal to start also counts as a missing video device and skips the test.
    if (OVTV_SYSTEM_Initialize(2, argv, &callbacks) != 0)
        GTEST_SKIP() << "SDL cannot open a video device";
    EXPECT_EQ(0, OVTV_MEDIA_Initialize(&onMedia, nullptr));

    OVTV_DISPLAY_ID window = 0;
    ASSERT_EQ(0, OVTV_SYSTEM_GetDisplayId(&window));
    EXPECT_NE(0u, window);
    EXPECT_EQ(0, OVTV_SYSTEM_IsOffscreen());
    // The window, like a headless run, skips multisampling on a software GL unless --samples=4 asks for it.
    EXPECT_EQ(Ovtv::RendererProbe::isSoftware(Ovtv::RendererProbe::defaultRenderer()) ? 0 : 4,
              OVTV_SYSTEM_GetSurfaceSamples());
    EXPECT_EQ(0, OVTV_SYSTEM_SetResolution(1280, 720));
    EXPECT_EQ(0, OVTV_SYSTEM_SetCursorShape(OVTV_CURSOR_SHAPE_CUSTOM, 0, 0));

    // The game's own EGL start-up on the window.
    EGLDisplay eglDisplay = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_NE(EGL_NO_DISPLAY, eglDisplay);
    ASSERT_TRUE(eglInitialize(eglDisplay, nullptr, nullptr));
    EGLint attributes[] = {EGL_RED_SIZE,   8,  EGL_GREEN_SIZE,   8,
                           EGL_BLUE_SIZE,  8,  EGL_ALPHA_SIZE,   8,
                           EGL_DEPTH_SIZE, 24, EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
                           EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    ASSERT_TRUE(eglChooseConfig(eglDisplay, attributes, &config, 1, &count));
    ASSERT_EQ(1, count);
    EGLSurface surface =
        eglCreateWindowSurface(eglDisplay, config, static_cast<EGLNativeWindowType>(window), nullptr);
    ASSERT_NE(EGL_NO_SURFACE, surface) << std::hex << eglGetError();
    EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, version);
    ASSERT_NE(EGL_NO_CONTEXT, context);
    ASSERT_TRUE(eglMakeCurrent(eglDisplay, surface, surface, context));
    // Draws and dispatches as a game loop would. This also lets the events of the window's opening
    // pass before the calls are counted.
    for (int frame = 0; frame < 3; ++frame) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(eglSwapBuffers(eglDisplay, surface));
        EXPECT_EQ(0, OVTV_SYSTEM_Dispatch());
    }

    // Twelve events are queued from here and nine calls are expected. Motion without a button, the
    // right button and the A key must bring none; the rest give three pointer calls, two wheel
    // calls, three key calls and the quit.
    sCalls.clear();
    pushMotion(0, 5, 5);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    pushMotion(SDL_BUTTON_LMASK, 110, 210);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 220);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1);
    pushWheel(2, SDL_MOUSEWHEEL_NORMAL);
    pushWheel(1, SDL_MOUSEWHEEL_FLIPPED);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    pushKey(SDL_KEYDOWN, SDLK_a);
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A single dispatch has to empty the whole queue.
    EXPECT_EQ(0, OVTV_SYSTEM_Dispatch());

    std::vector<Call> expected = {
        {'p', 100, 200, OVTV_KEY_POINTER_SELECT, OVTV_CONDITION_PRESS, 0, 0},
        {'p', 110, 210, OVTV_KEY_POINTER_SELECT, OVTV_CONDITION_MOVE, 0, 0},
        {'p', 120, 220, OVTV_KEY_POINTER_SELECT, OVTV_CONDITION_RELEASE, 0, 0},
    };
    // The wheel comes where the pointer is, which the test does not control.
    ASSERT_GE(sCalls.size(), 9u);
    for (size_t i = 3; i < 5; ++i) {
        // The position is copied from the call received, so the comparison tests the other fields.
        // A flipped wheel has its sign turned: 1 arrives as -1.
        expected.push_back({'p', sCalls[i].a, sCalls[i].b, 0, OVTV_CONDITION_WHEEL, OVTV_EVENT_TYPE_WHEEL, i == 3 ? 2 : -1});
    }
    // Escape and Backspace both arrive as OVTV_KEY_BACK; Backspace was pushed without a release,
    // so it adds a single call.
    expected.push_back({'k', OVTV_KEY_BACK, OVTV_CONDITION_PRESS, 0, 0, 0, 0});
    expected.push_back({'k', OVTV_KEY_BACK, OVTV_CONDITION_RELEASE, 0, 0, 0, 0});
    expected.push_back({'k', OVTV_KEY_BACK, OVTV_CONDITION_PRESS, 0, 0, 0, 0});
    expected.push_back({'s', OVTV_SYSTEM_MSG_QUIT, 0, 0, 0, 0, 0});
    EXPECT_EQ(expected, sCalls);

    // Taken down in reverse: the context is released before it is destroyed, and the surface goes
    // before the backend that supplied its window is finalized.
    eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(eglDisplay, context);
    eglDestroySurface(eglDisplay, surface);
    eglTerminate(eglDisplay);
    EXPECT_EQ(0, OVTV_MEDIA_Finalize());
    EXPECT_EQ(0, OVTV_SYSTEM_Finalize());
}

TEST(DesktopBackend, QuitFrameSendsTheQuitMessageAtThatFrame)
{
    char const* display = getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        GTEST_SKIP() << "no X display";
    char name[] = "varno";
    char desktop[] = "--desktop";
    char quitFrame[] = "--quit-frame=3";
    char* argv[] = {name, desktop, quitFrame};
    OVTV_SYSTEM_CALLBACKS callbacks = {&onMessage, &onKey, &onPointer};
    if (OVTV_SYSTEM_Initialize(3, argv, &callbacks) != 0)
        GTEST_SKIP() << "SDL cannot open a video device";
    Call const quit = {'s', OVTV_SYSTEM_MSG_QUIT, 0, 0, 0, 0, 0};
    sCalls.clear();
    // Each dispatch counts as one frame. After the first two there is no quit, the third brings
    // it, and the fourth must not send it again.
    for (int frame = 1; frame <= 4; ++frame) {
        EXPECT_EQ(0, OVTV_SYSTEM_Dispatch());
        // Counts the quit messages and ignores other calls, since a real window may bring input of
        // its own.
        size_t const quits = static_cast<size_t>(std::count(sCalls.begin(), sCalls.end(), quit));
        EXPECT_EQ(frame >= 3 ? 1u : 0u, quits) << "after frame " << frame;
    }
    EXPECT_EQ(0, OVTV_SYSTEM_Finalize());
}

} // namespace
