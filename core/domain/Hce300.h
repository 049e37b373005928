#pragma once

#include <QString>

#include <optional>

// The member card reader, with the four calls of the reader's own library: 0 is success, any
// other value failure. The card holds one text of at most 250 bytes (the member number).
//
// The reader is emulated by files, one per port, in the card folder (HOTEL_CARD_DIR when set,
// else the folder given to HCE300_SetCardFolder):
//   - a reader is attached on port n (1..4, COM1..COM4) while the file COMn.card exists;
//   - an empty file is a reader with no card in it;
//   - otherwise the card's text is the file up to its first NUL byte, at most 250 bytes.
// Writing stores the text followed by a NUL, so a card written with an empty text is still a card.
// The state is one reader per process, as with the vendor's library; every call is serialised.

enum Hce300Result : int {
    HCE300_OK = 0,
    HCE300_BAD_ARGUMENT = 1, // port outside 1..4, mode other than 2, null pointer, text too long
    HCE300_NO_READER = 2, // no reader attached on that port, or no card folder
    HCE300_NOT_OPEN = 3,
    HCE300_NO_CARD = 4,
    HCE300_IO_ERROR = 5,
};

inline constexpr int HCE300_TEXT_MODE = 2; // the only mode: the card's text
inline constexpr int HCE300_TEXT_SIZE = 250;
inline constexpr int HCE300_BUFFER_SIZE = HCE300_TEXT_SIZE + 1;

// Opening again, on the same or another port, replaces the open reader; a failed open leaves none.
int HCE300_Open(int port);
int HCE300_Close();
// `text` is NUL-terminated; the card's content is replaced as a whole or not at all.
int HCE300_Write(int mode, const char *text);
// Fills `buffer` (HCE300_BUFFER_SIZE bytes) with the card's text and a NUL; untouched on failure.
int HCE300_Read(int mode, char *buffer);

// The program sets <home>/cards; HOTEL_CARD_DIR, when set, wins. Takes effect at the next open.
void HCE300_SetCardFolder(const QString &folder);
// The folder the next open looks in; empty when neither is set.
QString HCE300_CardFolder();
// The file that emulates the reader on `port`; empty for a port outside 1..4 or without a folder.
QString HCE300_CardFile(int port);

// The same calls for Qt code. Texts are GBK on the card, as the rest of the system's bytes.
class CardReader {
public:
    static bool open(int port) { return HCE300_Open(port) == HCE300_OK; }
    static void close() { HCE300_Close(); }
    // Empty when the reader is not open or holds no card.
    static std::optional<QString> readText();
    // False when the reader is not open or the text is longer than 250 bytes in GBK.
    static bool writeText(const QString &text);
};
