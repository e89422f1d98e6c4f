/*
 * Sends text to a console as UTF-16 in pieces, and to any other stream as the bytes it was given.
 */
#include <windows.h>

#include <io.h>

#include <algorithm>

#include "platform/console_text.h"
#include "platform/wide_text_windows.h"

namespace vantrel::platform {

void WriteText(std::FILE* stream, std::string_view utf8) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, which tells a redirected stream from a console.
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
        return;
    }
    std::fflush(stream);  // what went out through the stream before stays in order
    const std::wstring wide = Wide(utf8);
    size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        // If each call takes its whole piece, 40000 units go out as 16384, 16384 and 7232.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 16384));
        if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0) break;
        done += written;
    }
}

}  // namespace vantrel::platform
