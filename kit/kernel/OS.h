#pragma once

#include <SupportDefs.h>

typedef int32 sem_id;
typedef int32 thread_id;
typedef int32 image_id;

enum : uint32 {
    B_TIMEOUT = 0x8, // acquire_sem_etc: the timeout is relative
    B_RELATIVE_TIMEOUT = 0x8,
    B_ABSOLUTE_TIMEOUT = 0x10,
    B_DO_NOT_RESCHEDULE = 0x2, // release_sem_etc
};

inline constexpr bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

// Counting semaphores. Ids are never reused within a process. Deleting a semaphore wakes
// every thread waiting on it with B_BAD_SEM_ID.
sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* threadCount);

// Threads.
typedef status_t (*thread_func)(void* data);
enum : int32 {
    B_NORMAL_PRIORITY = 10,
    B_DISPLAY_PRIORITY = 15,
};
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* returnValue);
thread_id find_thread(const char* name); // null name: the calling thread
// The cores this process may run on, and of those the ones no other runnable thread is using
// right now: work split into equal parts waits for whichever part has to wait for a core, so
// it should take only idle ones. Both are at least 1.
int32 count_available_cores();
int32 count_idle_cores();
status_t snooze(bigtime_t microseconds);
bigtime_t system_time(); // microseconds since an arbitrary start

// Add-on images.
enum : int32 {
    B_SYMBOL_TYPE_DATA = 1,
    B_SYMBOL_TYPE_TEXT = 2,
    B_SYMBOL_TYPE_ANY = 5,
};
image_id load_add_on(const char* path); // negative when missing or not loadable
status_t unload_add_on(image_id image);
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** address);
