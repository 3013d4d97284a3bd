#pragma once

// The group space's web host. Every request of the client and the sign-in page go to it over
// plain HTTP; the main window takes the host as an argument so that tests can use a local one.
inline constexpr char GROUP_WEB_HOST[] = "qun.qq.com";
