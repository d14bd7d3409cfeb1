-- Run by scripts/ardour-check.sh in Ardour's scripting host: "create" puts Quello on a track of a
-- new session, lists its control ports as Ardour reads them, sets some and saves; "load" reopens
-- the session and lists the values again.
local uri = "https://corvalen.com/plugins/quello"
local action, dir = arg[1], arg[2]
local name = "quello-check"

-- Values in each parameter's own units: an option, a switch, an integer and plain numbers.
local settings = { ["Mode"] = 3, ["PiPo"] = 1, ["Feedback"] = 0.77, ["Distortion Function"] = 5,
    ["Time Sync Normal"] = 3, ["Low Cut"] = 250, ["Time Mode"] = 1, ["Pitch Shift"] = -5 }

assert (AudioEngine:set_backend ("JACK", "", ""), "no JACK backend")
assert (AudioEngine:start (false) == 0, "the engine did not start")

local function controlOf (insert, port)
    local parameter = Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, port)
    return insert:to_automatable ():automation_control (parameter, false)
end

-- Every input control port: its index, label, kind, range and scale points.
local function controlPorts (plugin)
    local ports = {}
    for port = 0, plugin:parameter_count () - 1 do
        if plugin:parameter_is_control (port) and plugin:parameter_is_input (port) then
            local _, results = plugin:get_parameter_descriptor (port, ARDOUR.ParameterDescriptor ())
            local d = results[2]
            local kind = d.toggled and "toggle" or (d.enumeration and "enum" or (d.integer_step and "integer" or "float"))
            local points = {}
            for text, value in pairs (ARDOUR.LuaAPI.desc_scale_points (d)) do
                points[#points + 1] = { text = text, value = value }
            end
            table.sort (points, function (a, b) return a.value < b.value end)
            local shown = {}
            for _, point in ipairs (points) do shown[#shown + 1] = string.format ("%s=%g", point.text, point.value) end
            ports[#ports + 1] = { port = port, label = plugin:parameter_label (port), kind = kind,
                lower = d.lower, upper = d.upper, points = table.concat (shown, ", ") }
        end
    end
    return ports
end

local function printValues (insert, ports)
    for _, p in ipairs (ports) do
        print (string.format ("value %-22s = %g", p.label, controlOf (insert, p.port):get_value ()))
    end
end

if action == "create" then
    assert (create_session (dir, name, 48000), "the session was not created")
    local track = Session:new_audio_track (2, 2, nil, 1, "Q", ARDOUR.PresentationInfo.max_order,
        ARDOUR.TrackMode.Normal, true):front ()
    local insert = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
    assert (not insert:isnil (), "Quello's LV2 plug-in was not found")
    assert (track:add_processor_by_index (insert, 0, nil, true) == 0)
    local ports = controlPorts (insert:to_insert ():plugin (0))
    for _, p in ipairs (ports) do
        print (string.format ("port %2d %-22s %-7s %g..%g %s", p.port, p.label, p.kind, p.lower, p.upper, p.points))
    end
    for _, p in ipairs (ports) do
        if settings[p.label] then
            controlOf (insert, p.port):set_value (settings[p.label], PBD.GroupControlDisposition.NoGroup)
        end
    end
    Session:save_state ("", false, false, false, false, false)
    printValues (insert, ports)
else
    assert (load_session (dir, name), "the session was not loaded")
    local insert = Session:route_by_name ("Q"):nth_plugin (0)
    printValues (insert, controlPorts (insert:to_insert ():plugin (0)))
end
close_session ()
