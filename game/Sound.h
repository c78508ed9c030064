#pragma once

// The game's sounds and songs. Each call goes to the sound engine and leaves
// its trace line ("sfx NAME", "music NAME", "music stop"), so replays show
// what a player would have heard.
//
//   sound::effect("sfx_key.wav");
//   if (!sound::isMusicPlaying()) sound::playMusic("song_title.wav", true);
namespace sound {

void preload(const char* name);
void effect(const char* name);
void playMusic(const char* name, bool loop);
void stopMusic();
bool isMusicPlaying();

}  // namespace sound
