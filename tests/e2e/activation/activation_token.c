/* Prints a fresh xdg-activation token of the compositor, as a launcher would hand one to the
 * program it starts: the second start of a test gets it in XDG_ACTIVATION_TOKEN. */
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"

/* This stays null if the compositor does not list the interface during the first roundtrip. */
static struct xdg_activation_v1* activation;
/* snprintf cuts a longer token to 255 characters and a terminator. */
static char token[256];
/* OnDone sets this, and that ends the dispatch loop in main. */
static int done;

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    (void)version;
    /* Version 1 is bound whatever version the compositor offers. */
    if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};

static void OnDone(void* data, struct xdg_activation_token_v1* object, const char* value)
{
    (void)data;
    (void)object;
    snprintf(token, sizeof token, "%s", value);
    done = 1;
}

static const struct xdg_activation_token_v1_listener tokenListener = {OnDone};

int main(void)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display)
    {
        fputs("no Wayland display\n", stderr);
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    /* The roundtrip makes the compositor send every global, so OnGlobal has run before activation
       is tested. */
    wl_display_roundtrip(display);
    if (!activation)
    {
        fputs("the compositor offers no xdg_activation_v1\n", stderr);
        return 1;
    }
    struct xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation);
    xdg_activation_token_v1_add_listener(request, &tokenListener, NULL);
    /* The token arrives later as the done event, after this commit. */
    xdg_activation_token_v1_commit(request);
    /* The loop stops on the token or on a connection error, when dispatch returns -1. Without a
       token the program then returns 1. */
    while (!done && wl_display_dispatch(display) != -1)
    {
    }
    if (!done)
        return 1;
    puts(token);
    xdg_activation_token_v1_destroy(request);
    xdg_activation_v1_destroy(activation);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
