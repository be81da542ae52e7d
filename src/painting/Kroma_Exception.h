#pragma once
// The painting package's one error type: a canvas it cannot write or a mesh it cannot search. Nothing in the game
// catches it, so the message has to say what went wrong on its own.
#include <stdexcept>
#include <string>

namespace lip {

class Kroma_Exception : public std::runtime_error {
public:
    explicit Kroma_Exception(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace lip
