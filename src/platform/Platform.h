#pragma once

class AuthorizationServices;
class CommandRunner;
class Desktop;
class Dialogs;
class Scheduler;
class SystemInfo;

// The seams the program reaches the operating system through. The program installs the real
// ones at start; tests install their own before creating any window.
struct Platform {
    SystemInfo& system;
    Scheduler& scheduler;
    Dialogs& dialogs;
    CommandRunner& runner;
    Desktop& desktop;
    AuthorizationServices& authorization;
};

void installPlatform(Platform* platform);
Platform& platform();
