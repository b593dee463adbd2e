// Collecting the error messages of one step (a command) as they are posted.
//
//     const MSG_ERROR_TEXT_SCOPE posted;
//     if (!reader.read(file)) fail_with(posted.texts());   // the reasons the reader posted
#pragma once

#include <string>
#include <vector>

// Collects the user texts of the error messages that this thread posts while
// the scope lives, so that a command which fails after a reader posted why
// can give the reason with its own failure. Scopes nest: the innermost one
// collects. Messages posted by other threads are not seen.
class MSG_ERROR_TEXT_SCOPE {
  public:
    MSG_ERROR_TEXT_SCOPE();
    ~MSG_ERROR_TEXT_SCOPE();
    MSG_ERROR_TEXT_SCOPE(const MSG_ERROR_TEXT_SCOPE&) = delete;
    MSG_ERROR_TEXT_SCOPE& operator=(const MSG_ERROR_TEXT_SCOPE&) = delete;

    const std::vector<std::string>& texts() const { return m_texts; }
    // Called by the posting of an error message.
    static void collect(const std::string& text);

  private:
    MSG_ERROR_TEXT_SCOPE* m_outer;
    std::vector<std::string> m_texts;
};
