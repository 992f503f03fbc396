#pragma once

class TfrmMain;

namespace tw {

// Per-connection state of the stream beyond the main window's fields.
class StreamSession {
public:
    explicit StreamSession(TfrmMain& form) : form_(form) {}

private:
    [[maybe_unused]] TfrmMain& form_;
};

} // namespace tw
