// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/res.h"

#include <cstdlib>
#include <xcb/res.h>

bool serverTellsProcesses(xcb_connection_t* c)
{
    // The reply stays xcb's own, so it is not freed, unlike the version's below.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    // A request to an extension the server lacks would make xcb shut down the connection, which is
    // Qt's own.
    if (!extension || !extension->present)
        return false;
    xcb_res_query_version_reply_t* version =
        xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr);
    const bool tells =
        version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    std::free(version);
    return tells;
}

long processOfClient(xcb_connection_t* c, xcb_window_t window)
{
    long pid = 0;
    // Any resource of a client stands for it here, so the window's id is enough to ask by.
    xcb_res_client_id_spec_t asked = {window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* reply =
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &asked), nullptr);
    if (reply)
        for (auto ids = xcb_res_query_client_ids_ids_iterator(reply); ids.rem;
             xcb_res_client_id_value_next(&ids)) {
            [[maybe_unused]] const auto& [answered, bytes] = *ids.data; // which id, and its size
            // The length counts words of 4 bytes: an answer without one is passed over, not read.
            if ((answered.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(ids.data) >= 1)
                pid = long(*xcb_res_client_id_value_value(ids.data));
        }
    std::free(reply);
    return pid;
}
