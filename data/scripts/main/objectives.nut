// The sample area's mission objectives and gameplay hints, as the
// objectives and hints pages read them from the area's template: the
// objectives by id with their status, title and description keys, an
// OrderId for a fixed order (the greatest first) and subobjectives; the
// hints as localisation keys, the newest last.

function SampleMissionObjectives()
{
    return {
        fountain = { Status = "Available", Title = "objective_sample_fountain",
                     Description = "objective_sample_fountain_desc", OrderId = 3,
                     SubObjectives = [
                         { Status = "Completed", Title = "objective_sample_crates", Description = "", OrderId = 2,
                           SubObjectives = [] },
                         { Status = "Failed", Title = "objective_sample_pool", Description = "", OrderId = 1,
                           SubObjectives = [] }
                     ] }
        arrive = { Status = "Completed", Title = "objective_sample_arrive", Description = "", OrderId = 2,
                   SubObjectives = [] }
        flames = { Status = "Failed", Title = "objective_sample_flames", Description = "", OrderId = 1,
                   SubObjectives = [] }
    };
}

function SampleHints() { return ["hint_sample_crates", "hint_sample_steps", "hint_sample_conveyor"]; }
