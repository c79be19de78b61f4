"""Prints a seed for zqm-host that holds as many protection plans as the argument says."""

import json
import sys

DWORD, GUID, COMPOSITE = 6, 12, 16


def typed(kind, value, **traits):
    return {"__tp": kind, "__vl": value, "__tr": traits}


def plan(number):
    key = {"ItemType": "vdl::instances::physical_instance", "LocalID": f"machine-{number}"}
    start = {"Hour": typed(DWORD, 23), "Minute": typed(DWORD, 0), "Second": typed(DWORD, 0)}
    return typed(COMPOSITE, {
        "ID": typed(GUID, f"{number:08X}-0000-4000-8000-000000000000", PrimaryKey=None),
        "Name": f"Plan {number}",
        "Enabled": typed(DWORD, 1),
        "Origin": typed(DWORD, 1),
        "Scheme": {
            "Type": typed(DWORD, 2),
            "Schedule": {"Type": typed(DWORD, 1), "StartAt": start},
        },
        "Options": {"SpecificParameters": {"BackupType": "gct::disks"}},
        "Target": {"Inclusions": [{"Key": key}]},
        "__cache": {"Sources": [{"ID": key, "DisplayName": f"host{number}"}]},
    }, Is="Dori::Dto::ProtectionPlan")


json.dump([plan(number) for number in range(int(sys.argv[1]))], sys.stdout)
