#pragma once

// What the application sets up once, before the window exists: the title,
// the font the window asks for, and the session-bus connection.
void setUpApplication();
