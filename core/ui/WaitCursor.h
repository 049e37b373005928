#pragma once

// The wait cursor over the whole program for as long as the object lives: a command that waits on the
// server or a device shows the cashier that the program is at work, not stuck. Each one stacks on
// Qt's override cursors, so a command inside a command leaves the outer one's cursor as it was.
// Nothing happens off the window thread or without a window system.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_pushed = false;
};

// The ordinary cursor while the user is asked something in the middle of a command: the program
// waits for the user then, not the other way round. Only over a wait cursor.
class UserTurnCursor {
public:
    UserTurnCursor();
    ~UserTurnCursor();
    UserTurnCursor(const UserTurnCursor &) = delete;
    UserTurnCursor &operator=(const UserTurnCursor &) = delete;

private:
    bool m_pushed = false;
};

// Work the program does of itself (the clock's check every second), which nobody waits for: the
// guarded commands inside it leave the cursor alone, which would otherwise flicker with every check.
class UnattendedWork {
public:
    UnattendedWork();
    ~UnattendedWork();
    UnattendedWork(const UnattendedWork &) = delete;
    UnattendedWork &operator=(const UnattendedWork &) = delete;
};
