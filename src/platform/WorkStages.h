#pragma once

#include <functional>
#include <string_view>

// Where a job's time goes: the costly stages of a change announce their start and end here.
// The program itself never listens; the install benchmark hooks in to split its figure.
namespace WorkStages {

enum class Edge { Begin, End };

inline constexpr std::string_view Check = "check";             // the dropped picture decoded again for its preview
inline constexpr std::string_view Fitting = "fitting";         // decode, crop and scale to the screen
inline constexpr std::string_view Encode = "encode";           // each JPEG or PNG written for the system
inline constexpr std::string_view Repack = "repack";           // the art-file tool packing the entries
inline constexpr std::string_view Step = "privileged step";    // password, launcher and the move or copy
inline constexpr std::string_view Preview = "preview";         // the current-image preview drawn anew

using Hook = std::function<void(std::string_view stage, Edge edge)>;

// Replaces the hook; an empty one removes it.
void setHook(Hook hook);

// Announces the start of a stage now and its end when it goes out of scope, also when an
// exception or a coroutine's return leaves the scope.
class Scope {
public:
    explicit Scope(std::string_view stage);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::string_view m_stage;
};

} // namespace WorkStages
