/*
 * Shows a Frame in a Win32 window, scaled into the client area with black around it, and passes
 * keys, mouse and close requests on to input_. open() ties the window to its object; from then on
 * procedure() finds the object and handle() sorts the messages. show() draws what changed and
 * WM_PAINT draws everything, both by the picture's position in place_. whole_ makes the next
 * show() draw everything. The Frame is kept by pointer, so it must stay alive while the window is
 * open.
 */
#include "hosts/win32_window/picture_window.hpp"

#include <windowsx.h>

#include <algorithm>

#include "picture/bell_flash.hpp"

namespace nb::host {

namespace {

constexpr const wchar_t* CLASS_NAME = L"NumblitzWindow";
constexpr const wchar_t* TITLE = L"NUMBLITZ";
constexpr DWORD WINDOWED_STYLE = WS_OVERLAPPEDWINDOW;
// The icon in the program's resources (data/windows/numblitz.rc).
constexpr int ICON_RESOURCE = 1;

// The virtual-key codes the key map names, as Windows has them.
static_assert(vk::BACK == VK_BACK && vk::TAB == VK_TAB && vk::RETURN == VK_RETURN);
static_assert(vk::CANCEL == VK_CANCEL && vk::PAUSE == VK_PAUSE && vk::ESCAPE == VK_ESCAPE);
static_assert(vk::SPACE == VK_SPACE && vk::PRIOR == VK_PRIOR && vk::NEXT == VK_NEXT);
static_assert(vk::END == VK_END && vk::HOME == VK_HOME && vk::LEFT == VK_LEFT);
static_assert(vk::UP == VK_UP && vk::RIGHT == VK_RIGHT && vk::DOWN == VK_DOWN);
static_assert(vk::INSERT == VK_INSERT && vk::DELETE_KEY == VK_DELETE);
static_assert(vk::F1 == VK_F1 && vk::F4 == VK_F4 && vk::F11 == VK_F11 && vk::F12 == VK_F12);
static_assert(vk::OEM_1 == VK_OEM_1 && vk::OEM_PLUS == VK_OEM_PLUS && vk::OEM_2 == VK_OEM_2);
static_assert(vk::OEM_COMMA == VK_OEM_COMMA && vk::OEM_MINUS == VK_OEM_MINUS);
static_assert(vk::OEM_PERIOD == VK_OEM_PERIOD && vk::OEM_3 == VK_OEM_3 && vk::OEM_4 == VK_OEM_4);
static_assert(vk::OEM_5 == VK_OEM_5 && vk::OEM_6 == VK_OEM_6 && vk::OEM_7 == VK_OEM_7);

// The frame's size at the window's DPI where Windows can say (Windows 10 1607 on), else at the
// system's.
using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using DpiOfWindow = UINT(WINAPI*)(HWND);
// Looked up while running, so that the program also starts on a Windows whose user32 lacks the
// function; callers must expect nullptr.
template <typename Function>
Function user32_function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

std::string last_error_text(const char* what) {
    // Read first, since later system calls may overwrite it; for the same reason this function
    // belongs straight after the call that failed.
    const DWORD code = GetLastError();
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
    std::string reason(text, length);
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied". With no text for the code, its number stands in, as in "error 1234".
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    if (reason.empty()) reason = "error " + std::to_string(code);
    return std::string(what) + ": " + reason;
}

RECT work_area_of(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info) != 0) return info.rcWork;
    return {0, 0, LEAST_WIDTH, LEAST_HEIGHT};
}

bool register_class() {
    // A class name can be registered only once in a process, so the static keeps the first outcome
    // for later calls.
    static const bool registered = [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.style = CS_HREDRAW | CS_VREDRAW;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hIcon = LoadIconW(c.hInstance, MAKEINTRESOURCEW(ICON_RESOURCE));
        c.hIconSm = c.hIcon;
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        c.hbrBackground = nullptr;  // the window paints all of itself
        c.lpszClassName = CLASS_NAME;
        c.lpfnWndProc = DefWindowProcW;  // the window's own from its creation on
        return RegisterClassExW(&c) != 0;
    }();
    return registered;
}

BITMAPINFO picture_format() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = PICTURE_WIDTH;
    info.bmiHeader.biHeight = -PICTURE_HEIGHT;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // 0x00RRGGBB words: the picture's argb_word order
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

// An empty rectangle grown by the frame leaves just the frame: if it becomes -8, -31, 8, 8, the
// result is 16 by 39.
Size PictureWindow::frame_size(DWORD style) const {
    RECT r{0, 0, 0, 0};
    static const auto adjust_for_dpi = user32_function<AdjustForDpi>("AdjustWindowRectExForDpi");
    static const auto dpi_of = user32_function<DpiOfWindow>("GetDpiForWindow");
    if (adjust_for_dpi != nullptr && dpi_of != nullptr && window_ != nullptr) {
        adjust_for_dpi(&r, style, FALSE, 0, dpi_of(window_));
    } else {
        AdjustWindowRectEx(&r, style, FALSE, 0);
    }
    return {r.right - r.left, r.bottom - r.top};
}

// A window already open is left as it is and the new arguments are ignored. On failure error is
// filled and window_ is null.
bool PictureWindow::open(const Frame& frame, bool full_screen, std::string& error) {
    if (is_open()) return true;
    frame_ = &frame;
    if (!register_class()) {
        error = last_error_text("no window class");
        return false;
    }
    // Created small and hidden, then given its size once its DPI, and so its frame, is known.
    window_ = CreateWindowExW(0, CLASS_NAME, TITLE, WINDOWED_STYLE, CW_USEDEFAULT, CW_USEDEFAULT,
                              LEAST_WIDTH, LEAST_HEIGHT, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) {
        error = last_error_text("CreateWindowExW");
        return false;
    }
    // The object's address goes in before the procedure that reads it. Messages sent during
    // creation went to DefWindowProcW, so handle() does not run before window_ is set.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
    const RECT work = work_area_of(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY));
    const Size frame_pixels = frame_size(WINDOWED_STYLE);
    const int work_width = work.right - work.left;
    const int work_height = work.bottom - work.top;
    const Size client =
        default_client_size(work_width, work_height, frame_pixels.width, frame_pixels.height);
    const int width = client.width + frame_pixels.width;
    const int height = client.height + frame_pixels.height;
    // Centred in the work area: 1920 pixels across and a window of 1300 leave (1920 - 1300) / 2 =
    // 310 on the left. A window larger than the area starts at its edge, which keeps the title bar
    // in reach.
    SetWindowPos(window_, nullptr, work.left + std::max(0, (work_width - width) / 2),
                 work.top + std::max(0, (work_height - height) / 2), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Entered from the windowed place just set, so that leaving full screen has a place to return
    // to.
    if (full_screen) enter_full_screen();
    ShowWindow(window_, SW_SHOW);
    // Its size as it stands, whether or not the moves above sent WM_SIZE.
    RECT inside{};
    GetClientRect(window_, &inside);
    place_.set_client(inside.right - inside.left, inside.bottom - inside.top);
    // The keyboard's messages come to the window from the first key on, whenever the system
    // gets round to activating it.
    SetForegroundWindow(window_);
    SetFocus(window_);
    whole_ = true;
    return true;
}

void PictureWindow::close() {
    if (!is_open()) return;
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns; the flag is still set then, so
    // input_ hears that the buttons are up.
    if (buttons_captured_) ReleaseCapture();
    buttons_captured_ = false;
    // With the address gone, the messages DestroyWindow sends go to DefWindowProcW and no longer
    // reach this object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
    full_screen_ = false;
}

void PictureWindow::toggle_full_screen() {
    if (!is_open()) return;
    if (full_screen_) {
        leave_full_screen();
    } else {
        enter_full_screen();
    }
    whole_ = true;
}

void PictureWindow::enter_full_screen() {
    // Taken before anything changes, so that it holds the windowed position and whether the window
    // was maximized.
    before_full_screen_.length = sizeof before_full_screen_;
    GetWindowPlacement(window_, &before_full_screen_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor) == 0) {
        return;
    }
    // Set before the style and size change: those calls send messages straight to handle(), where
    // WM_GETMINMAXINFO must no longer impose the least size.
    full_screen_ = true;
    // Only the windowed bits give way to WS_POPUP. The rest stay, WS_VISIBLE among them, so a
    // window not yet shown remains hidden until open() shows it.
    const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    SetWindowLongPtrW(window_, GWL_STYLE,
                      (style & ~static_cast<LONG_PTR>(WINDOWED_STYLE)) | WS_POPUP);
    const RECT& m = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

void PictureWindow::leave_full_screen() {
    // Cleared first, so that the least size applies again while the window goes back to its frame.
    full_screen_ = false;
    const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    SetWindowLongPtrW(window_, GWL_STYLE,
                      (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WINDOWED_STYLE);
    SetWindowPlacement(window_, &before_full_screen_);
    // Changes neither place nor size: SWP_FRAMECHANGED makes Windows work out the frame anew for
    // the style set above.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

// The result points into the frame or into inverted_, so it is to be drawn at once and not kept.
// Without inversion nothing is copied.
const std::uint32_t* PictureWindow::pixels_at(int invert_256) {
    const std::span<const std::uint32_t> pixels = frame_->pixels();
    if (invert_256 == 0) return pixels.data();
    inverted_.resize(pixels.size());
    std::transform(pixels.begin(), pixels.end(), inverted_.begin(),
                   [invert_256](std::uint32_t p) { return inverted_pixel(p, invert_256); });
    return inverted_.data();
}

void PictureWindow::paint(HDC dc, const std::uint32_t* pixels) {
    const Rect& p = place_.place();
    const Size client = place_.client();
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Above and below at full width, left and right only as high as the picture, so the bars do
    // not overlap. A picture of 960 x 600 at (20, 50) in a client area of 1000 x 700 leaves 50
    // rows above and below and 20 columns on each side.
    const RECT around[] = {
        {0, 0, client.width, p.y},
        {0, p.y + p.height, client.width, client.height},
        {0, p.y, p.x, p.y + p.height},
        {p.x + p.width, p.y, client.width, p.y + p.height},
    };
    for (const RECT& r : around) {
        if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, black);
    }
    if (p.empty()) return;
    const BITMAPINFO format = picture_format();
    SetStretchBltMode(dc, COLORONCOLOR);  // nearest neighbour
    StretchDIBits(dc, p.x, p.y, p.width, p.height, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, pixels,
                  &format, DIB_RGB_COLORS, SRCCOPY);
}

void PictureWindow::show(const std::vector<Rect>& changed, int invert_256) {
    if (!is_open()) return;
    // A new inversion alters pixels outside the changed rectangles too, so everything is drawn.
    // The value is kept for WM_PAINT, which comes without one.
    if (invert_256 != shown_invert_256_) whole_ = true;
    shown_invert_256_ = invert_256;
    if (!whole_ && changed.empty()) return;
    const HDC dc = GetDC(window_);
    if (dc == nullptr) return;
    const std::uint32_t* pixels = pixels_at(invert_256);
    if (whole_) {
        paint(dc, pixels);
        whole_ = false;
    } else {
        // The whole picture's stretch, clipped to the changed rectangles' pixels: each client
        // pixel shows what it shows when everything is drawn.
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        // Gathered into one region, so that a single stretch serves all the rectangles and
        // overlapping ones do no harm.
        for (const Rect& r : changed) {
            const Rect out = place_.client_pixels_of(r);
            if (out.empty()) continue;
            HRGN part = CreateRectRgn(out.x, out.y, out.x + out.width, out.y + out.height);
            CombineRgn(clip, clip, part, RGN_OR);
            DeleteObject(part);
        }
        SelectClipRgn(dc, clip);
        // Selecting a clip region copies it, so this one can go at once.
        DeleteObject(clip);
        const Rect& p = place_.place();
        const BITMAPINFO format = picture_format();
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, p.x, p.y, p.width, p.height, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, pixels,
                      &format, DIB_RGB_COLORS, SRCCOPY);
        SelectClipRgn(dc, nullptr);
    }
    ReleaseDC(window_, dc);
    // GDI may hold calls back in a batch; the flush gets the picture out now.
    GdiFlush();
}

LRESULT CALLBACK PictureWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<PictureWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, w, l);
    return self->handle(message, w, l);
}

bool PictureWindow::key_down(WPARAM w, LPARAM l) {
    // A negative GetKeyState means the key was down as of this message. Bit 29 of l tells of Alt
    // as well.
    const KeyModifiers held{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0,
                            GetKeyState(VK_MENU) < 0 || (l & (1 << 29)) != 0};
    // Bit 24 tells apart keys that share a virtual-key code, such as the two Enter keys; bit 30 is
    // set when the key was already down, which is auto-repeat.
    const bool extended = (l & (1 << 24)) != 0;
    const bool repeat = (l & (1 << 30)) != 0;
    const Win32Key key = win32_key(static_cast<unsigned>(w), extended, held);
    if (key.kind == Win32Key::Kind::system) return false;
    input_.key_pressed(key, repeat);
    return true;
}

void PictureWindow::on_mouse(UINT message, WPARAM w, LPARAM l) {
    // Read as signed, since a captured pointer can be left of or above the client area: five
    // pixels to the left is 0xFFFB in the low word and must give -5.
    const int x = GET_X_LPARAM(l);
    const int y = GET_Y_LPARAM(l);
    std::uint16_t button = 0;
    auto action = SessionInput::Action::motion;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            button = pc::BUTTON_LEFT;
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            button = pc::BUTTON_RIGHT;
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            button = pc::BUTTON_MIDDLE;
            break;
        default:
            break;
    }
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
        action = SessionInput::Action::press;
        // Its release comes to the window wherever the pointer then is.
        if (!buttons_captured_) SetCapture(window_);
        buttons_captured_ = true;
    } else if (button != 0) {
        action = SessionInput::Action::release;
    }
    input_.mouse(action, button, x, y);
    // w names the buttons still down. With left and right held, letting go of left leaves
    // MK_RBUTTON set and the capture in place; letting go of right then ends it.
    if (action == SessionInput::Action::release &&
        (w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && buttons_captured_) {
        // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise report all
        // buttons up on top of the release just sent.
        buttons_captured_ = false;
        ReleaseCapture();
    }
}

// A return means the message is dealt with; a break passes it on to DefWindowProcW at the end.
LRESULT PictureWindow::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CLOSE:
            // Only passes the wish on: DefWindowProcW would destroy the window here, with window_
            // still set.
            input_.close_asked();
            return 0;
        case WM_SIZE:
            place_.set_client(LOWORD(l), HIWORD(l));
            whole_ = true;
            input_.whole_picture_due();
            return 0;
        case WM_GETMINMAXINFO: {
            // Smaller, the picture would lose rows of its glyphs ("4" would read as "1"); in
            // full screen the monitor is filled whatever its size.
            if (full_screen_) break;
            const Size frame_pixels = frame_size(WINDOWED_STYLE);
            auto* limits = reinterpret_cast<MINMAXINFO*>(l);
            limits->ptMinTrackSize = {LEAST_WIDTH + frame_pixels.width,
                                      LEAST_HEIGHT + frame_pixels.height};
            return 0;
        }
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(l);
            if (!full_screen_) {
                SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                             suggested->right - suggested->left, suggested->bottom - suggested->top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // painted black with the picture
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint and EndPaint run even when nothing is drawn: they mark the area as valid,
            // without which WM_PAINT would keep coming.
            const HDC dc = BeginPaint(window_, &ps);
            if (dc != nullptr && frame_ != nullptr) paint(dc, pixels_at(shown_invert_256_));
            EndPaint(window_, &ps);
            return 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(l) == HTCLIENT) {
                POINT at{};
                GetCursorPos(&at);
                ScreenToClient(window_, &at);
                // No system pointer over the picture, an arrow over the black around it; TRUE
                // keeps Windows from putting the class's cursor back.
                SetCursor(place_.over_picture(at.x, at.y) ? nullptr
                                                          : LoadCursorW(nullptr, IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (key_down(w, l)) return 0;
            break;
        case WM_SYSCHAR:
            // Alt and a key is the PC's; Alt+Space still opens the window's menu.
            if (w == ' ') break;
            return 0;
        case WM_CHAR: {
            const std::optional<std::uint8_t> code = typed_pc_code(static_cast<char16_t>(w));
            if (code) input_.typed(*code);
            return 0;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            on_mouse(message, w, l);
            return 0;
        case WM_CAPTURECHANGED:
            // Once another window has the capture, releases may not arrive here, so the buttons
            // are reported up now.
            if (buttons_captured_ && reinterpret_cast<HWND>(l) != window_) {
                buttons_captured_ = false;
                input_.all_buttons_up();
            }
            return 0;
        case WM_KILLFOCUS:
            input_.all_buttons_up();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, w, l);
}

}  // namespace nb::host
