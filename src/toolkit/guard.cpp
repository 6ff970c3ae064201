// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/guard.h"

#include <atomic>
#include <exception>
#include <optional>
#include <vector>

#include "toolkit/error_box_p.h"

static ProgramEnding ending;
static std::atomic<int> handlerDepth = 0; // changed on the window's thread only
// Errors that a running handler dealt with, shown once it has ended.
static std::vector<std::string> laterErrors;

void guardEnding(ProgramEnding guarded) { ending = std::move(guarded); }

void endProgram() { throw ProgramEnd{}; }

bool insideHandler() { return handlerDepth > 0; }

void reportErrorAndGoOn(const std::string& message)
{
    if (handlerDepth == 0)
        reportError(message);
    else
        laterErrors.push_back(message);
}

std::string currentErrorText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        if (*e.what())
            return e.what();
    } catch (...) {
    }
    return "An unexpected error occurred.";
}

void runHandler(const std::function<void()>& handler)
{
    if (!handler || (ending.ended && ending.ended()))
        return;
    std::optional<std::string> error;
    ++handlerDepth;
    try {
        handler();
    } catch (const ProgramEnd&) {
        --handlerDepth;
        if (ending.end)
            ending.end();
        if (handlerDepth > 0) // a handler run from inside another ends that one too
            throw;
        return;
    } catch (...) {
        error = currentErrorText();
    }
    --handlerDepth;
    if (error)
        laterErrors.push_back(*error);
    if (handlerDepth > 0)
        return;
    // Each box, with its own event loop, once the handler is over.
    const std::vector<std::string> errors = std::move(laterErrors);
    laterErrors.clear();
    for (const std::string& message : errors)
        reportError(message);
}
